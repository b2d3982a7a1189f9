/*
 * Serves a few fixed answers from a loopback server and checks each Outcome against a table:
 * direct, redirected and missing pages, bodies at and above the bound, and a URL that is not http.
 * An expected error of "?" asks for some failure and leaves its wording open.
 */
#include "platform/core/net/HTTPBodyFetch.h"

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/testing/LoopbackHTTPServer.h"

namespace {
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
}  // namespace

TEST(HTTPBodyFetchTest, WholeBodiesOfSuccessfulAnswersOnly) {
  LoopbackHTTPServer server;
  server.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    // Serves both sides of the bound: with maxBytes 4096 the body just fits, with 100 it is
    // stopped.
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  server.start();
  struct Case {
    std::string url;
    size_t maxBytes;
    bool answered;
    int64_t status;
    std::string body, error;
  } cases[] = {
      {server.url("/ok"), 0, true, 200, "hello", ""},
      {server.url("/moved"), 0, true, 200, "hello", ""},
      {server.url("/none"), 0, true, 404, "", "HTTP status 404"},
      {server.url("/big"), 4096, true, 200, std::string(4096, 'x'), ""},
      {server.url("/big"), 100, false, 0, "", "?"},  // bounded before it is all read
      {"file:///etc/hostname", 0, false, 0, "", "?"},
  };
  for (const auto& c : cases) {
    auto got = HTTPBodyFetch::fetch(c.url, c.maxBytes);
    EXPECT_EQ(got.answered, c.answered) << c.url;
    // A failed transfer keeps status 0, because fetch() returns before it copies the status.
    EXPECT_EQ(got.status, c.status) << c.url;
    EXPECT_EQ(text(got.body), c.body) << c.url;
    if (c.error == "?") EXPECT_FALSE(got.ok()) << c.url;
    else EXPECT_EQ(got.error, c.error) << c.url;
  }
}
