// The payment feature end to end through page script on vexo-app: the simulated messaging
// and payment apps answer through URLs opened on the app (event 5, the core, the mediator or
// the notification, the kit, the channel, the page).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/PaymentApp.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"
#include "plugins/providers/ProviderTestPage.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
// The middle entry names a class that does not exist, so the two real channels must close up
// around it in their order.
constexpr const char* kPaymentHostFeatures =
    R"({"Payment": {"class": "ZPPlatbyManager", "extends": {"wxpay": "ZPWXPay", "none": "NoSuchChannel", "alipay": "ZPAlixPay"}}})";

json channels() { return page("__vexoBridge.exec('Payment', 'getChannels', [show('channels')]);"); }
// The order is pasted in as script source: an object literal goes in as it is, while a text order
// needs its own quotes, as in "'order=1'".
json pay(const std::string& channel, const std::string& order, const std::string& tag) {
  return page("__vexoBridge.exec('Payment', 'request', ['" + channel + "', " + order + ", show('" + tag + "')]);");
}
// Stands for an outside app returning to this one through a URL.
json openURL(const std::string& url) { return {{"event", 5}, {"url", url}}; }

// Gives the value of the first output line that has the key, or null when none has it.
json lineWith(const std::vector<json>& out, const char* key) {
  for (const auto& line : out)
    if (line.contains(key)) return line[key];
  return nullptr;
}

class ZPPaymentHostTest : public ::testing::Test {
 protected:
  // Writes the bundle anew for each run and plays the lines in order. The store address is what
  // installService of alipay opens.
  std::vector<json> run(const std::vector<json>& lines) {
    return runHostJSON(sandbox.path(), lines,
                       writeProviderBundle(bundleFolder.path(), kPaymentHostFeatures, json::object(),
                                           {{"alipayStoreURL", "https://store.test/payment-app"}}));
  }
  // The simulated app builds the URL itself, so tests do not repeat its format.
  static std::string result(const json& dictionary) { return PaymentApp::resultURL(kTestPayScheme, dictionary); }

  TempDir sandbox, bundleFolder;
};

TEST_F(ZPPaymentHostTest, ChannelsAreListedWithoutTheMissingClass) {
  // wxpay is configured, yet the early request gets -3, because channels exist only after
  // getChannels.
  auto lines = console(run({pay("wxpay", "{}", "early"), channels()}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"~(early 2 {"code":-3,"message":"Unknown error (-3)"})~");
  EXPECT_EQ(lines[1], R"(channels 1 [{"description":"WeChat","id":"wxpay","serviceReady":true},)"
                      R"({"description":"支付宝","id":"alipay","serviceReady":true}])");
}

TEST_F(ZPPaymentHostTest, AnAlipayPaymentIsAnsweredOnlyByItsOwnReturn) {
  const json paid = {{"resultStatus", "9000"}, {"memo", "ok"}, {"result", "r"}};
  // Once a1 waits, a URL with another host and one with another scheme must leave it waiting.
  // "still waiting" is printed before the a1 answer and so proves that neither was accepted.
  auto out = run({
      channels(),
      openURL(result(paid)),  // no payment waits
      {{"paymentApp", {{"answer", {{"via", "none"}}}}}},
      pay("alipay", "'order=1'", "a1"),
      openURL("vxpaytest://elsewhere/?" + result(paid).substr(result(paid).find('?') + 1)),
      openURL("other" + result(paid).substr(std::string(kTestPayScheme).size())),
      page("console.log('still waiting');"),
      openURL(result(paid)),
      pay("alipay", "'order=2'", "a2"),
      openURL(result({{"resultStatus", "6001"}, {"memo", "cancel"}})),
      {{"paymentApp", {{"answer", {{"via", "url"}, {"resultStatus", 9000}}}}}},
      pay("alipay", "'order=3'", "a3"),
      {{"paymentApp", {{"log", true}}}},
  });
  auto lines = console(out);
  // The channel list, the waiting mark and three answers; the return that came before any payment
  // prints nothing.
  ASSERT_EQ(lines.size(), 5u) << json(out).dump();
  EXPECT_EQ(lines[1], "still waiting");
  ASSERT_EQ(lines[2].substr(0, 5), "a1 1 ");
  // "a1 1 " (tag, status and two spaces) takes five characters; the rest is JSON.
  auto answer = json::parse(lines[2].substr(5));
  EXPECT_EQ(answer["channel"], "alipay");
  EXPECT_EQ(answer["description"], "ok");
  // rawdata is JSON text inside the JSON answer, so it is parsed a second time.
  EXPECT_EQ(json::parse(answer["rawdata"].get<std::string>()), paid);
  // The status text "6001" comes back as the number 6001. Success is likewise recognised from the
  // text "9000" (a1) and from the number 9000 (a3).
  EXPECT_EQ(lines[3], R"(a2 2 {"code":6001,"message":"cancel"})");
  EXPECT_EQ(lines[4].substr(0, 5), "a3 1 ");
  EXPECT_EQ(lineWith(out, "paymentApp")["orders"].dump(),
            R"([{"order":"order=1","scheme":"vxpaytest"},{"order":"order=2","scheme":"vxpaytest"},)"
            R"({"order":"order=3","scheme":"vxpaytest"}])");
}

TEST_F(ZPPaymentHostTest, AWeChatPayOrderGoesToTheMessagingAppAndItsAnswerComesBack) {
  const std::string order =
      "{appid: 'A', partnerid: 'P1', prepayid: 'PP1', package: 'Sign=WXPay', noncestr: 'N1', sign: 'SG', timestamp: '42'}";
  // w1 passes the order as an object and w2 passes the same order as JSON text; both must produce
  // the same request. The log is asked for before w3 is sent.
  auto out = run({
      channels(),
      {{"messagingApp", {{"answers", {{"pay", {{"returnKey", "K1"}}}}}}}},
      pay("wxpay", order, "w1"),
      pay("wxpay", "JSON.stringify(" + order + ")", "w2"),
      {{"messagingApp", {{"answers", {{"pay", {{"errCode", -2}}}}}, {"log", true}}}},
      pay("wxpay", order, "w3"),
      page("__vexoBridge.exec('Payment', 'installService', ['wxpay']);"
           "__vexoBridge.exec('Payment', 'installService', ['ALIPAY']);"),
      {{"openedURLs", true}},
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 4u) << json(out).dump();
  EXPECT_EQ(lines[1], R"(w1 1 {"channel":"wxpay","rawdata":"K1"})");
  EXPECT_EQ(lines[2], R"(w2 1 {"channel":"wxpay","rawdata":"K1"})");
  EXPECT_EQ(lines[3], R"(w3 2 {"code":-2,"message":"WeChat error -2"})");
  const auto requests = lineWith(out, "messagingApp")["requests"];
  // Two and not three, since the log was taken before w3.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].dump(), R"({"appId":"A","kind":"pay","nonceStr":"N1","package":"Sign=WXPay","partnerId":"P1",)"
                                R"("payAppId":"A","prepayId":"PP1","sign":"SG","timeStamp":"42"})");
  EXPECT_EQ(requests[1], requests[0]);
  // installService has no callback, so the opened addresses are its only trace. 'ALPAY' in
  // capitals still finds its channel.
  EXPECT_EQ(lineWith(out, "openedURLs").dump(),
            R"(["https://apps.example.invalid/messaging","https://store.test/payment-app"])");
}
}  // namespace
