/*
 * Posts forms to a loopback server and checks both directions: the escaped fields as the server
 * decodes them, and the answer or error code as the callbacks receive it.
 */
#include "platform/core/net/JLNetFormPost.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class JLNetFormPostTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    http.server().Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      type = req.get_header_value("Content-Type");
      fields = req.get_param_value("b") + "|" + req.get_param_value("a&b");
      res.set_content(R"({"ok": true})", "application/json");
    });
    http.server().Post("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("no", "text/plain"); });
    http.start();
  }
  void TearDown() override {
    http.stop();
    MainQueueFixture::TearDown();
  }
  std::string post(const std::string& path) {
    std::string outcome = "none";
    JLNetFormPost::post(
        http.url(path), {{"b", "x y&z=1"}, {"a&b", "é"}}, [&](const nlohmann::json& a) { outcome = "ok " + a.dump(); },
        [&](const NSError& e) { outcome = "fail " + std::to_string(e.code); });
    // The callbacks write to a local by reference, so they must have run before this returns;
    // "none" would mean that neither did.
    runUntilIdle();
    return outcome;
  }
  LoopbackHTTPServer http;
  std::string type, fields;
};

TEST_F(JLNetFormPostTest, PostsEscapedFieldsAndDecodesTheAnswer) {
  // Escaping "&" and "=" inside names and values keeps "a&b" one field; "é" becomes its two UTF-8
  // bytes, %C3%A9.
  EXPECT_EQ(JLNetFormPost::formBody({{"b", "x y&z=1"}, {"a&b", "é"}}), "b=x%20y%26z%3D1&a%26b=%C3%A9");
  EXPECT_EQ(post("/form"), R"(ok {"ok":true})");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
  EXPECT_EQ(fields, "x y&z=1|é");
  // The request itself succeeds, but "no" is not JSON.
  EXPECT_EQ(post("/text"), "fail 3840");
}
}  // namespace
