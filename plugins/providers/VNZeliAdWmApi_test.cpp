/*
 * Runs the adapter against the simulated messaging app, from the module's request to the answer
 * coming back. A launch is recorded by the app, whose prepared answer is opened on this app as a
 * URL or universal link; the opener set in SetUp gives it to the adapter, which calls the test
 * module. The class table must be filled before a module starts, and queued answers need
 * runUntilIdle before they are checked.
 */
#include "plugins/providers/VNZeliAdWmApi.h"

#include <gtest/gtest.h>

#include "platform/device/MessagingApp.h"
#include "platform/device/URLOpener.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/UIKitTypes.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/VNZeliAdWxApiProtocol.h"

namespace {
constexpr const char* kLink = "https://vexo.dev/ad/";

// Stands in for the outside advertising module: it finds the adapter by class name, talks
// to it only through the protocol and listens to mini-program answers.
class TestAdModule : public VNZeliAdWxApiProtocol, public std::enable_shared_from_this<TestAdModule> {
 public:
  bool start() {
    api = std::dynamic_pointer_cast<VNZeliAdWmSDKProtocol>(ClassTable::shared().create("VNZeliAdWmApi"));
    // weak_from_this yields a live pointer only because the fixture creates the module with
    // make_shared.
    return api && api->registerApp("wxAd", kLink, weak_from_this());
  }
  std::optional<Done> wxApiOnResp(const std::string& extMsg) override {
    answers.push_back(extMsg);
    return done;
  }
  std::shared_ptr<VNZeliAdWmSDKProtocol> api;
  std::vector<std::string> answers;
};

class VNZeliAdWmApiTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    registerProviderClasses(ClassTable::shared());
    MessagingApp::current().reset();
    MessagingKit::TEST_reset();
    // The module hands the adapter what opens on the app, as its host app would.
    URLOpener::shared().setAppOpener([this](const std::string& url, bool universal) {
      // Answers can be opened before start() or after a test has dropped the module or its
      // adapter.
      if (!module || !module->api) return;
      if (universal) module->api->handleOpenUniversalLink({"NSUserActivityTypeBrowsingWeb", url});
      else module->api->handleOpenUrl(url);
    });
  }
  void TearDown() override {
    // The opener captures the fixture, so it must be removed before the fixture is destroyed.
    URLOpener::shared().setAppOpener(nullptr);
    MessagingApp::current().reset();
    MessagingKit::TEST_reset();
    MainQueueFixture::TearDown();
  }
  bool launch(const std::optional<std::string>& type) {
    // Captured by reference, so the completion has to run before launchMiniProgram returns. The
    // optional tells a completion that never ran (empty) from a refusal (false).
    std::optional<bool> taken;
    module->api->launchMiniProgram("gh_ad", "pages/x", type, [&](bool t) { taken = t; });
    EXPECT_TRUE(taken);
    return taken.value_or(false);
  }
  std::shared_ptr<TestAdModule> module = std::make_shared<TestAdModule>();
};

TEST_F(VNZeliAdWmApiTest, MiniProgramTypesMapToTheKitsTypes) {
  const std::pair<std::optional<std::string>, int64_t> cases[] = {
      {"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"01", 0}, {"", 0}, {std::nullopt, 0}};
  for (const auto& [text, type] : cases) EXPECT_EQ(VNZeliAdWmApi::getMiniProgramType(text), type) << text.value_or("none");
}

TEST_F(VNZeliAdWmApiTest, LaunchesAMiniProgramAndHandsEveryLaunchAnswerToTheModule) {
  ASSERT_TRUE(module->start());
  EXPECT_TRUE(module->api->isWXAppInstalled());
  MessagingApp::current().setAnswer("miniProgram", {{"extMsg", "m1"}});
  EXPECT_TRUE(launch("2"));
  // This answer takes the universal-link branch of the opener and carries an error code, yet m2
  // must still reach the module.
  MessagingApp::current().setAnswer("miniProgram", {{"extMsg", "m2"}, {"errCode", -3}, {"via", "universalLink"}});
  EXPECT_TRUE(launch("9"));
  runUntilIdle();
  EXPECT_EQ(module->answers, (std::vector<std::string>{"m1", "m2"}));
  ASSERT_EQ(MessagingApp::current().requests().size(), 2u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON().dump(),
            R"({"appId":"wxAd","kind":"miniProgram","miniProgramType":"2","path":"pages/x","userName":"gh_ad"})");
  // The type "9" given to the second launch is unknown and falls back to 0.
  EXPECT_EQ(MessagingApp::current().requests()[1].fields.at("miniProgramType"), "0");
  // Other responses are not the module's; URLs of other schemes are not the kit's.
  EXPECT_TRUE(module->api->handleOpenUrl("wxAd://auth?code=C&errCode=0"));
  // The kit accepts the authorization URL above but refuses this one for its scheme; neither adds
  // to the two answers.
  EXPECT_FALSE(module->api->handleOpenUrl("other://miniProgram?extMsg=x"));
  EXPECT_EQ(module->answers.size(), 2u);
}

TEST_F(VNZeliAdWmApiTest, AnswersAfterTheModuleIsGoneAreDropped) {
  ASSERT_TRUE(module->start());
  auto api = module->api;
  // The local pointer keeps the adapter alive, while the module lets go of it and can then be
  // destroyed separately.
  module->api.reset();
  EXPECT_TRUE(api->handleOpenUrl("wxAd://miniProgram?extMsg=late&errCode=0"));  // the delegate is alive yet
  EXPECT_EQ(module->answers, std::vector<std::string>{"late"});
  // Ends the last ownership of the module, so the adapter's weak delegate expires. The next URL is
  // still accepted, but its message has nobody to go to.
  module.reset();
  EXPECT_TRUE(api->handleOpenUrl("wxAd://miniProgram?extMsg=later&errCode=0"));
  MessagingApp::current().setInstalled(false);
  EXPECT_FALSE(api->isWXAppInstalled());
}
}  // namespace
