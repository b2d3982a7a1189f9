/*
 * Checks both ways a payment result reaches our app, and the reading of result URLs. Opened URLs
 * and callback results go into the one list `seen`, tagged "url " or "cb ", so the order between
 * them shows too. The fixture resets the shared app around each test and takes its opener out at
 * the end, because the opener captures the fixture.
 */
#include "platform/device/PaymentApp.h"

#include <gtest/gtest.h>

#include "platform/device/URLOpener.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class PaymentAppTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    PaymentApp::current().reset();
    URLOpener::shared().setAppOpener([this](const std::string& url, bool) { seen.push_back("url " + url); });
  }
  void TearDown() override {
    URLOpener::shared().setAppOpener(nullptr);
    PaymentApp::current().reset();
    MainQueueFixture::TearDown();
  }
  void pay(const std::string& order) {
    PaymentApp::current().receive({order, "vxpay"}, [this](const nlohmann::json& r) { seen.push_back("cb " + r.dump()); });
  }
  std::vector<std::string> seen;
};

TEST_F(PaymentAppTest, AnswersThroughTheReturnURLOrTheCallbackOnALaterTurn) {
  auto& app = PaymentApp::current();
  pay("o1");
  EXPECT_TRUE(seen.empty());
  runUntilIdle();
  app.setAnswer({{"resultStatus", "6001"}, {"memo", "cancel"}, {"result", nullptr}, {"via", "callback"}});
  pay("o2");
  app.setAnswer({{"via", "none"}});
  pay("o3");
  // Each setAnswer replaces the last, so via is back to the default "url" here.
  app.setAnswer({{"hold", true}});
  pay("o4");
  runUntilIdle();
  // o1 and o2 have been answered, o3 never will be, and o4 is held.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "url vxpay://safepay/?%7B%22memo%22%3A%22%22%2C%22result%22%3A%22%22%2C%22resultStatus%22%3A%229000%22%7D");
  EXPECT_EQ(seen[1], R"(cb {"memo":"cancel","resultStatus":"6001"})");
  app.release();
  runUntilIdle();
  EXPECT_EQ(seen.size(), 3u);
  ASSERT_EQ(app.orders().size(), 4u);
  EXPECT_EQ(app.orders()[3].toJSON().dump(), R"({"order":"o4","scheme":"vxpay"})");
}

TEST_F(PaymentAppTest, OnlyASafepayURLWithAJSONObjectCarriesAResult) {
  const nlohmann::json result = {{"resultStatus", 9000}, {"memo", "ok & done"}};
  EXPECT_EQ(PaymentApp::resultOfURL(PaymentApp::resultURL("vxpay", result)), result);
  // The host matches in any case and needs no slash after it; an empty object still counts as a
  // result.
  EXPECT_EQ(PaymentApp::resultOfURL("vxpay://SafePay?%7B%7D"), nlohmann::json::object());
  // In turn: another host, no query, an array, a broken escape, text that isn't JSON, and no
  // "://".
  for (const char* url : {"vxpay://other/?%7B%7D", "vxpay://safepay/", "vxpay://safepay/?%5B1%5D", "vxpay://safepay/?%ZZ",
                          "vxpay://safepay/?not%20json", "safepay"})
    EXPECT_FALSE(PaymentApp::resultOfURL(url)) << url;
}
}  // namespace
