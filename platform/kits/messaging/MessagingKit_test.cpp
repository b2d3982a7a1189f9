/*
 * Drives the kit against the simulated messaging app and checks both what the app received and
 * what the delegate heard. The fixture connects the loop: a request goes out through the kit, the
 * app's answer opens a URL or link, the app opener hands that back to the kit, and Recorder notes
 * the result as text. Answers arrive only when the queue or clock is run, so tests call
 * runUntilIdle or advance before looking at them. The registration and the simulated app are
 * shared by the process and are reset around each test.
 */
#include "platform/kits/messaging/MessagingKit.h"

#include <gtest/gtest.h>

#include "platform/device/MessagingApp.h"
#include "platform/device/URLOpener.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "platform/kits/messaging/MessagingKitTypes.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIViewController.h"

namespace {
constexpr const char* kLink = "https://vexo.dev/app/";

// Records what the kit hands on as short texts.
class Recorder : public MessagingKitDelegate {
 public:
  void onReq(const MessagingBaseReq& req) override {
    if (auto* launch = dynamic_cast<const MessagingLaunchFromAppReq*>(&req)) seen.push_back("launch " + launch->messageExt);
  }
  void onResp(const MessagingBaseResp& resp) override {
    if (auto* pay = dynamic_cast<const MessagingPayResp*>(&resp))
      return seen.push_back("pay " + std::to_string(resp.errCode) + " " + pay->returnKey);
    if (auto* launch = dynamic_cast<const MessagingLaunchMiniProgramResp*>(&resp))
      return seen.push_back("miniProgram " + std::to_string(resp.errCode) + " " + launch->extMsg);
    auto* auth = dynamic_cast<const MessagingAuthResp*>(&resp);
    // Any response type without a branch above lands here and is noted with "?", so an unexpected
    // one shows up in the comparison.
    seen.push_back("auth " + std::to_string(resp.errCode) + " " + (auth ? auth->code + " " + auth->state : "?"));
  }
  std::vector<std::string> seen;
};

class MessagingKitTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    MessagingKit::TEST_reset();
    MessagingApp::current().reset();
    // Plays the part of the app's URL entry points: universal links go to one handler, scheme URLs
    // to the other. The lambda captures this fixture, so TearDown must remove it before the
    // fixture is destroyed.
    URLOpener::shared().setAppOpener([this](const std::string& url, bool universal) {
      if (universal) MessagingKit::handleOpenUniversalLink(NSUserActivity{"NSUserActivityTypeBrowsingWeb", url}, *recorder);
      else MessagingKit::handleOpenURL(url, *recorder);
    });
  }
  void TearDown() override {
    URLOpener::shared().setAppOpener(nullptr);
    MessagingApp::current().reset();
    MessagingKit::TEST_reset();
    UIKitFixture::TearDown();
  }
  static MessagingAuthReq auth(const std::string& state) {
    MessagingAuthReq req;
    req.scope = "snsapi_userinfo";
    req.state = state;
    return req;
  }
  bool send(const MessagingBaseReq& req) {
    // Optional, so that a completion that never ran is told apart from one given false. Capturing
    // a local by reference works because sendReq completes before it returns.
    std::optional<bool> taken;
    MessagingKit::sendReq(req, [&](bool t) { taken = t; });
    EXPECT_TRUE(taken.has_value());
    return taken.value_or(false);
  }
  // Shared because sendAuthReq takes a weak pointer; this member is what keeps the recorder alive
  // until the answer comes.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(MessagingKitTest, RegistrationNeedsAnAppIdAndAnHTTPSLink) {
  EXPECT_FALSE(MessagingKit::registerApp("", kLink));
  EXPECT_FALSE(MessagingKit::registerApp("wxA1", "http://vexo.dev/app/"));
  EXPECT_FALSE(MessagingKit::registerApp("wxA1", ""));
  // Shows that none of the three refused calls above left a registration behind.
  EXPECT_FALSE(send(auth("s")));  // nothing registered yet
  EXPECT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  EXPECT_TRUE(send(auth("s")));
}

TEST_F(MessagingKitTest, AnAuthorisationTravelsToTheAppAndBack) {
  ASSERT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  EXPECT_TRUE(send(auth("s1")));
  // Set after the first request was sent but before the queue runs. The first answer is still
  // expected to carry CODE, so an answer is settled when its request is received.
  MessagingApp::current().setAnswer("auth", {{"via", "universalLink"}, {"code", "C2"}});
  EXPECT_TRUE(send(auth("s2")));
  runUntilIdle();
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"auth 0 CODE s1", "auth 0 C2 s2"}));
  ASSERT_EQ(MessagingApp::current().requests().size(), 2u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON().dump(),
            R"({"appId":"wxA1","kind":"auth","scope":"snsapi_userinfo","state":"s1"})");
  // A message the app starts by itself, with no request before it; it must reach onReq, not
  // onResp.
  MessagingApp::current().launchApp("from chat");
  runUntilIdle();
  EXPECT_EQ(recorder->seen.back(), "launch from chat");
}

TEST_F(MessagingKitTest, PaymentsAndMiniProgramLaunchesTravelWithEveryField) {
  ASSERT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  MessagingPayReq pay;
  // Differs from the registered "wxA1" in case only, so the expected JSON proves that the two ids
  // are not mixed up.
  pay.appId = "WXA1";
  pay.partnerId = "P";
  pay.prepayId = "PP";
  pay.package = "Sign=WXPay";
  pay.nonceStr = "N";
  // The largest uint32_t value; passing through a signed 32-bit type would change the text.
  pay.timeStamp = 4294967295u;
  pay.sign = "S";
  MessagingApp::current().setAnswer("pay", {{"returnKey", "K1"}});
  EXPECT_TRUE(send(pay));
  MessagingLaunchMiniProgramReq launch;
  launch.userName = "gh_1";
  launch.path = "pages/a?x=1";
  launch.miniProgramType = 2;
  // A negative code checks that the sign survives being carried as text.
  MessagingApp::current().setAnswer("miniProgram", {{"errCode", -2}, {"extMsg", "back"}});
  EXPECT_TRUE(send(launch));
  runUntilIdle();
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"pay 0 K1", "miniProgram -2 back"}));
  ASSERT_EQ(MessagingApp::current().requests().size(), 2u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON().dump(),
            R"({"appId":"wxA1","kind":"pay","nonceStr":"N","package":"Sign=WXPay","partnerId":"P",)"
            R"("payAppId":"WXA1","prepayId":"PP","sign":"S","timeStamp":"4294967295"})");
  EXPECT_EQ(MessagingApp::current().requests()[1].toJSON().dump(),
            R"({"appId":"wxA1","kind":"miniProgram","miniProgramType":"2","path":"pages/a?x=1","userName":"gh_1"})");
}

TEST_F(MessagingKitTest, WithoutTheAppNothingIsSent) {
  ASSERT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  // One condition fails at a time: first the app is absent though the API flag is on, then it is
  // present without the API.
  for (auto [installed, api] : {std::pair{false, true}, std::pair{true, false}}) {
    MessagingApp::current().setInstalled(installed);
    MessagingApp::current().setSupportsApi(api);
    EXPECT_EQ(MessagingKit::isAppInstalled(), installed);
    EXPECT_FALSE(MessagingKit::isAppSupportApi());
    EXPECT_FALSE(send(auth("s")));
  }
  EXPECT_TRUE(MessagingApp::current().requests().empty());
}

TEST_F(MessagingKitTest, OnlyTheRegisteredSchemeAndLinkAreTaken) {
  ASSERT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  // In order: another scheme, a scheme that merely begins with the app id, an unknown kind, and an
  // error code that is no integer.
  const std::string forged[] = {"other://auth?code=X&errCode=0", "wxA1x://auth?code=X", "wxA1://unknown?code=X",
                                "wxA1://auth?code=X&errCode=zero"};
  for (const auto& url : forged) EXPECT_FALSE(MessagingKit::handleOpenURL(url, *recorder)) << url;
  // The first link has the wrong host, the second the right prefix but another app id in its path.
  const std::string forgedLinks[] = {"https://evil.example/app/wxA1/auth?code=X", "https://vexo.dev/app/other/auth?code=X"};
  for (const auto& link : forgedLinks)
    EXPECT_FALSE(MessagingKit::handleOpenUniversalLink({"NSUserActivityTypeBrowsingWeb", link}, *recorder)) << link;
  EXPECT_TRUE(recorder->seen.empty());
  // The scheme matches in any case, and with no errCode in the URL the response reads as 0.
  EXPECT_TRUE(MessagingKit::handleOpenURL("WXA1://auth?code=C9&state=s", *recorder));
  EXPECT_EQ(recorder->seen, std::vector<std::string>{"auth 0 C9 s"});
}

TEST_F(MessagingKitTest, TheKitsOwnPageSignsInWithoutTheApp) {
  ASSERT_TRUE(MessagingKit::registerApp("wxA1", kLink));
  MessagingApp::current().setInstalled(false);
  auto root = std::make_shared<UIViewController>();
  // The root must be in the window: showOver fails if the page does not get presented.
  window()->setRootViewController(root);
  std::optional<bool> shown;
  MessagingKit::sendAuthReq(auth("s1"), root, recorder, [&](bool t) { shown = t; });
  EXPECT_EQ(shown, true);
  // The page is still up here, since the completion tells only that it was shown. The answer and
  // the dismissal come once the clock advances.
  EXPECT_NE(root->presentedViewController(), nullptr);
  advance(1);
  EXPECT_EQ(recorder->seen, std::vector<std::string>{"auth 0 CODE s1"});
  EXPECT_EQ(root->presentedViewController(), nullptr);
  ASSERT_EQ(MessagingApp::current().requests().size(), 1u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON()["authPage"], true);

  // With nothing to present over, showOver returns before it asks for an answer.
  MessagingKit::sendAuthReq(auth("s2"), nullptr, recorder, [&](bool t) { shown = t; });
  EXPECT_EQ(shown, false);
}
}  // namespace
