/*
 * Runs the payment manager and its channels in an engine with simulated outside apps. A page call
 * passes through the manager to a channel, which hands the order to an app; a return URL comes
 * back through the URL opener, which the fixture ties to the engine's system events. The apps, the
 * kit, the opener and the fake channel's log are shared between tests, so SetUp resets them. A
 * test calls start itself and, except for the first one, getChannels before it uses a channel.
 */
#include "plugins/providers/ZPPlatbyManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/device/MessagingApp.h"
#include "platform/device/PaymentApp.h"
#include "platform/device/URLOpener.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/ZPAlixPay.h"
#include "plugins/providers/ZPPlatby.h"
#include "plugins/providers/ZPWXPay.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
// A channel with no description that records what the manager forwards.
class FakeChannel : public ZPPlatby {
 public:
  // The manager assigns no id, so the channel must bring its own or no lookup would find it.
  FakeChannel() { setType("fake"); }
  // Slot 1 is dumped as JSON, so a text order "o" is logged with its quotes.
  void request(const ZPMethod& c) override { seen.push_back("request " + c.getArgumentAtIndex(1).dump()); }
  void requestOrder(const ZPMethod&) override { seen.push_back("requestOrder"); }
  void restoreComplateRequest(const ZPMethod&) override { seen.push_back("restore"); }
  void finishTransactionRequest(const ZPMethod&) override { seen.push_back("finish"); }
  void installService() override { seen.push_back("install"); }
  ZPSyncResult appStoreReceipt() override { return resultWithString("receipt"); }
  // Static because the class table makes the channel, so a test can read the log without holding
  // the object.
  static inline std::vector<std::string> seen;
};

// Three of the six entries are usable: "x" names no class, "n" is no text and "o" is a plugin but
// no channel. The keys are not in alphabetical order, so a sorted list would show up in the test.
constexpr const char* kPaymentFeatures = R"({"Payment": {"class": "ZPPlatbyManager", "extends": {
    "wxpay": "ZPWXPay", "x": "NoSuchClass", "n": 5, "o": "ZPOauthManager", "f": "FakeChannel", "alipay": "ZPAlixPay"}}})";

json order(json changes = json::object()) {
  json o = {{"appid", "A"},         {"partnerid", "P1"}, {"prepayid", "PP1"}, {"package", "Sign=WXPay"},
            {"noncestr", "N1"},     {"sign", "SG"},      {"timestamp", 1700000000}};
  // A merge patch replaces a key with the given value and removes it when the value is null, so
  // {"sign": null} makes an order without a signature.
  o.merge_patch(changes);
  return o;
}

class ZPPlatbyManagerTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerProviderClasses(ClassTable::shared());
    ClassTable::shared().add<FakeChannel>("FakeChannel", "ZPPlatby");
    FakeChannel::seen.clear();
    MessagingApp::current().reset();
    PaymentApp::current().reset();
    MessagingKit::TEST_reset();
    VNZelityHandleMediator::TEST_reset();
    URLOpener::shared().reset();
    UIApplication::sharedApplication();
    // A URL that the simulated apps open on this app becomes a system event: 21 with a user
    // activity for a universal link, 5 with an open request for any other.
    URLOpener::shared().setAppOpener([](const std::string& url, bool universal) {
      if (universal) QLRCore::handleSysEvent(21, std::any(NSUserActivity{"NSUserActivityTypeBrowsingWeb", url}));
      else QLRCore::handleSysEvent(5, std::any(OpenURLRequest{url, json::object()}));
    });
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    // The opener outlives the test, so the handler set in SetUp is taken out again.
    URLOpener::shared().setAppOpener(nullptr);
    URLOpener::shared().reset();
    MessagingApp::current().reset();
    PaymentApp::current().reset();
    MessagingKit::TEST_reset();
  }
  // Apart from SetUp, so that a test can change the app's info before the engine starts.
  void start(const json& info = json::object()) {
    startEngine(writeProviderBundle(sandbox.path(), kPaymentFeatures, info,
                                    {{"wxpayErrorCodeURL", "https://pay.test/codes"},
                                     {"alipayStoreURL", "https://store.test/payment-app"}}));
  }
  // A call of page p1 to the payment feature, run until idle: the answers it got, as
  // "CB STATUS MESSAGE".
  std::vector<std::string> call(const std::string& action, const json& args) {
    // Drops earlier answers, so the result belongs to this call alone.
    clearAnswers();
    pageCall("Payment", action, args);
    runUntilIdle();
    std::vector<std::string> out;
    for (const auto& a : answers()) {
      auto result = json::parse(a.resultJSON);
      out.push_back(a.callbackId + " " + result["status"].dump() + " " + result["message"].dump());
    }
    return out;
  }
  // The same object that serves the page's calls, so channels built by a page's getChannels are
  // visible through it.
  std::shared_ptr<ZPPlatbyManager> manager() {
    return std::dynamic_pointer_cast<ZPPlatbyManager>(app()->pluginFor(app()->frameWithId("p1"), "Payment"));
  }
  using Lines = std::vector<std::string>;
};

TEST_F(ZPPlatbyManagerTest, NoChannelIsFoundBeforeTheFirstGetChannels) {
  start();
  // request has its callback in slot 2, after the order; the two calls below have theirs in slot
  // 1.
  EXPECT_EQ(call("request", {"wxpay", order(), "c2"}), Lines{R"~(c2 2 {"code":-3,"message":"Unknown error (-3)"})~"});
  EXPECT_EQ(call("requestOrder", {"fake", "c1"}), Lines{R"~(c1 2 {"code":-3,"message":"Unknown error (-3)"})~"});
  EXPECT_EQ(call("addRequestListener", {"fake", "c1"}), Lines{R"~(c1 2 {"code":-3,"message":"Unknown error (-3)"})~"});
  // These actions take no callback, so a failed lookup gives the page nothing.
  for (const char* action : {"removeRequestListener", "restoreComplateRequest", "finishTransactionRequest", "installService"})
    EXPECT_TRUE(call(action, {"fake"}).empty()) << action;
  EXPECT_FALSE(pageCall("Payment", "appStoreReceipt", json::array({"fake"}), true).syncText);
  // The flag is set only once a channel has been found.
  EXPECT_FALSE(QLRCore::Instance()->isOauth_Pay_Share());
  EXPECT_TRUE(FakeChannel::seen.empty());
}

TEST_F(ZPPlatbyManagerTest, GetChannelsBuildsTheChannelsInTheFilesOrderAndLookupsIgnoreCase) {
  start();
  EXPECT_EQ(call("getChannels", {"s"}),
            Lines{R"(s 1 [{"description":"WeChat","id":"wxpay","serviceReady":true},)"
                  R"({"description":"","id":"fake","serviceReady":true},)"
                  R"({"description":"支付宝","id":"alipay","serviceReady":true}])"});
  auto fake = manager()->getShareObjectByType("FAKE");
  ASSERT_TRUE(fake);
  EXPECT_EQ(fake->name(), "Payment");
  // The manager copied the channel's description into its content while building it.
  EXPECT_EQ(manager()->getShareObjectByType("WxPay")->content(), "WeChat");
  EXPECT_EQ(manager()->getShareObjectByType("wxpay")->errorURL(), "https://pay.test/codes");  // its own
  EXPECT_FALSE(manager()->getShareObjectByType(7));

  call("request", {"Fake", "o", "c"});
  call("requestOrder", {"fake", "c"});
  call("restoreComplateRequest", {"fake"});
  call("finishTransactionRequest", {"fake"});
  call("installService", {"fake"});
  EXPECT_EQ(FakeChannel::seen, (Lines{R"(request "o")", "requestOrder", "restore", "finish", "install"}));
  EXPECT_TRUE(QLRCore::Instance()->isOauth_Pay_Share());
  // The receipt is script text, so the quotes are part of the value.
  EXPECT_EQ(pageCall("Payment", "appStoreReceipt", json::array({"fake"}), true).syncText, "\"receipt\"");
  // This channel has no receipt, so the page gets no result although the id is known.
  EXPECT_FALSE(pageCall("Payment", "appStoreReceipt", json::array({"wxpay"}), true).syncText);

  // Closing another frame changes nothing; closing the page's own frees the channels'.
  manager()->onAppFrameWillClose(app()->openFrame("other"));
  EXPECT_NE(fake->JSFrameContext(), nullptr);
  manager()->onAppFrameWillClose(app()->frameWithId("p1"));
  EXPECT_EQ(fake->JSFrameContext(), nullptr);
}

// The cases climb through the checks one at a time. An unusable order gets no answer at all. App
// id "B" gives code 9 although the app is missing too, so the id is compared before the app is
// looked for. "a" matches the configured "A" ignoring case and gets as far as -8.
TEST_F(ZPPlatbyManagerTest, WeChatPayChecksTheOrderInItsOrder) {
  start();
  call("getChannels", {"s"});
  const std::string otherAppId =
      R"(2 {"code":9,"message":"The payment appid configured in Kestrix mainifest.json is inconsistent with the appid )"
      R"(used to generate the order. If it is KD debugging, please package it online"})";
  struct Case {
    const char* what;
    json order;
    std::vector<std::string> answers;
  };
  // Missing for the whole table, so none of these orders can reach the app.
  MessagingApp::current().setInstalled(false);
  const Case cases[] = {
      {"no dictionary", 5, {}},
      {"text that is no JSON", "{", {}},
      {"a required key missing", order({{"sign", nullptr}}), {}},
      {"a required key not text", order({{"partnerid", 7}}), {}},
      {"another app id, app missing", order({{"appid", "B"}}), {"c " + otherAppId}},
      {"the app missing", order({{"appid", "a"}}), {R"~(c 2 {"code":-8,"message":"Unknown error (-8)"})~"}},
  };
  for (const auto& c : cases) EXPECT_EQ(call("request", {"wxpay", c.order, "c"}), c.answers) << c.what;
  MessagingApp::current().setInstalled(true);
  // The app is present but refuses: it records the request, and the page gets -1.
  MessagingApp::current().setTakesRequests(false);
  EXPECT_EQ(call("request", {"wxpay", order(), "c"}), Lines{R"~(c 2 {"code":-1,"message":"Unknown error (-1)"})~"});
  EXPECT_EQ(MessagingApp::current().requests().size(), 1u);  // only the refused one reached the app
}

TEST_F(ZPPlatbyManagerTest, WithoutAnAppIdWeChatPayIsReadyButAnswersMinusSeven) {
  // Takes away the app id and the URL schemes, which leaves both channels unable to start a
  // payment.
  start({{"weixin", nullptr}, {"CFBundleURLTypes", json::array()}});
  // The first 62 characters end with the first channel's entry. It still says ready, so readiness
  // does not depend on the app id.
  EXPECT_EQ(call("getChannels", {"s"}).at(0).substr(0, 62), R"(s 1 [{"description":"WeChat","id":"wxpay","serviceReady":true})");
  EXPECT_EQ(call("request", {"wxpay", order(), "c"}), Lines{R"~(c 2 {"code":-7,"message":"Unknown error (-7)"})~"});
  EXPECT_EQ(call("request", {"alipay", "order", "c"}), Lines{R"~(c 2 {"code":-7,"message":"Unknown error (-7)"})~"});
}

TEST_F(ZPPlatbyManagerTest, AnAcceptedOrderReachesTheAppWithEveryFieldAndItsResponseAnswers) {
  start();
  call("getChannels", {"s"});
  // Stays in force for later requests until it is replaced, so c2 and c3 get it too.
  MessagingApp::current().setAnswer("pay", {{"returnKey", "K1"}});
  EXPECT_EQ(call("request", {"wxpay", order(), "c1"}), Lines{R"(c1 1 {"channel":"wxpay","rawdata":"K1"})"});
  // The same order as JSON text, the time stamp as decimal text: the same request.
  EXPECT_EQ(call("request", {"wxpay", order({{"timestamp", "1700000000"}}).dump(), "c2"}).size(), 1u);
  // A time stamp that is neither number nor text is sent as "0". An order without an app id is not
  // refused, unlike one with a different id, and goes out with an empty payAppId.
  call("request", {"wxpay", order({{"timestamp", json::array()}, {"appid", nullptr}}), "c3"});
  const auto& requests = MessagingApp::current().requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].toJSON().dump(),
            R"({"appId":"A","kind":"pay","nonceStr":"N1","package":"Sign=WXPay","partnerId":"P1","payAppId":"A",)"
            R"("prepayId":"PP1","sign":"SG","timeStamp":"1700000000"})");
  // The number 1700000000 and the same digits as text give one and the same request.
  EXPECT_EQ(requests[1].toJSON(), requests[0].toJSON());
  EXPECT_EQ(requests[2].fields.at("timeStamp"), "0");
  EXPECT_EQ(requests[2].fields.at("payAppId"), "");

  MessagingApp::current().setAnswer("pay", {{"errCode", -2}});
  // The address added to the message is the wxpayErrorCodeURL that start wrote into the bundle.
  EXPECT_EQ(call("request", {"wxpay", order(), "c4"}),
            Lines{R"~(c4 2 {"code":-2,"message":"WeChat error -2 (see https://pay.test/codes)"})~"});
  auto wxpay = std::dynamic_pointer_cast<ZPWXPay>(manager()->getShareObjectByType("wxpay"));
  // The waiting callback is dropped once its answer is out, even when that answer is an error.
  EXPECT_FALSE(wxpay->callBackID());
}

TEST_F(ZPPlatbyManagerTest, InstallServiceOpensEachChannelsAddress) {
  start();
  call("getChannels", {"s"});
  call("installService", {"wxpay"});
  call("installService", {"alipay"});
  // The first address comes from the simulated app, the second from the alipayStoreURL of the
  // bundle.
  EXPECT_EQ(URLOpener::shared().openedURLs(),
            (Lines{MessagingApp::current().installURL(), "https://store.test/payment-app"}));
}

TEST_F(ZPPlatbyManagerTest, AlipayAnswersFromTheKitsCallbackOrTheReturnURL) {
  start();
  call("getChannels", {"s"});
  // The kit's callback brings the result here. The memo becomes the description, and the whole
  // result goes back as JSON text in rawdata.
  PaymentApp::current().setAnswer({{"via", "callback"}, {"memo", "paid"}, {"resultStatus", 9000}});
  EXPECT_EQ(call("request", {"alipay", "order=1&sign=x", "c1"}),
            Lines{R"(c1 1 {"channel":"alipay","description":"paid","rawdata":"{\"memo\":\"paid\",\"result\":\"\",\"resultStatus\":9000}"})"});
  PaymentApp::current().setAnswer({{"resultStatus", "4000"}, {"memo", "failed"}});
  // The status arrives as the text "4000" and leaves as a number.
  EXPECT_EQ(call("request", {"alipay", "order=2", "c2"}), Lines{R"(c2 2 {"code":4000,"message":"failed"})"});
  EXPECT_TRUE(call("request", {"alipay", json::object(), "c3"}).empty());  // an order that is no text
  // Still two: the order that was no text neither reached the app nor got an answer.
  ASSERT_EQ(PaymentApp::current().orders().size(), 2u);
  EXPECT_EQ(PaymentApp::current().orders()[1].toJSON().dump(), R"({"order":"order=2","scheme":"vxpaytest"})");
}

TEST_F(ZPPlatbyManagerTest, ForgedSafepayURLsChangeNothing) {
  start();
  call("getChannels", {"s"});
  const std::string paid = PaymentApp::resultURL(kTestPayScheme, {{"resultStatus", "9000"}, {"memo", "ok"}});
  // Opens the URL as a plain one, not as a universal link, so it arrives as event 5.
  auto open = [&](const std::string& url) {
    URLOpener::shared().openOnApp(url, false);
    runUntilIdle();
  };
  clearAnswers();
  open(paid);  // no payment waits
  // The app takes the order and stays silent, which keeps c1 waiting while the URLs below arrive.
  PaymentApp::current().setAnswer({{"via", "none"}});
  pageCall("Payment", "request", {"alipay", "o", "c1"});
  runUntilIdle();
  open("other://safepay/?%7B%22resultStatus%22%3A%229000%22%7D");
  open(std::string(kTestPayScheme) + "://elsewhere/?%7B%22resultStatus%22%3A%229000%22%7D");
  // This scheme begins with the right one, so comparing only the start would let it through.
  open(std::string(kTestPayScheme) + "x://safepay/?%7B%22resultStatus%22%3A%229000%22%7D");
  EXPECT_TRUE(answers().empty());
  auto alipay = std::dynamic_pointer_cast<ZPAlixPay>(manager()->getShareObjectByType("alipay"));
  // The payment must still be waiting, or the real return below would find nobody to answer.
  EXPECT_EQ(alipay->callBackID(), "c1");
  // The same URL that had no effect before the payment is accepted now, so the waiting callback
  // makes the difference.
  open(paid);
  EXPECT_EQ(answersTo("c1").size(), 1u);
  EXPECT_FALSE(alipay->callBackID());
}
}  // namespace
