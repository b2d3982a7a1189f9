/*
 * Drives the one shared messaging app through scripted answers and checks what comes back to our
 * app. The fixture resets that shared state around each test and records each opened URL in
 * `opened`, prefixed "link " or "url " by how it was opened. Answers are delivered on the main
 * queue, so a test sends its requests, calls runUntilIdle() and only then compares the record.
 */
#include "platform/device/MessagingApp.h"

#include <gtest/gtest.h>

#include "platform/device/URLOpener.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class MessagingAppTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    MessagingApp::current().reset();
    URLOpener::shared().setAppOpener([this](const std::string& url, bool universal) {
      opened.push_back((universal ? "link " : "url ") + url);
    });
  }
  void TearDown() override {
    // The opener captures this fixture, so it is taken out before the fixture goes away; a later
    // open would otherwise call into a destroyed object.
    URLOpener::shared().setAppOpener(nullptr);
    MessagingApp::current().reset();
    MainQueueFixture::TearDown();
  }
  static MessagingAppRequest auth(const std::string& state) {
    return {"auth", "wxA1", "https://vexo.dev/app/", {{"scope", "snsapi_userinfo"}, {"state", state}}};
  }
  std::vector<std::string> opened;
};

TEST_F(MessagingAppTest, AnswersOnALaterTurnThroughTheCallbackURLOrTheLink) {
  auto& app = MessagingApp::current();
  EXPECT_TRUE(app.receive(auth("s1")));
  EXPECT_TRUE(opened.empty());
  runUntilIdle();
  app.setAnswer("auth", {{"via", "universalLink"}, {"code", "C2"}, {"lang", nullptr}});
  EXPECT_TRUE(app.receive(auth("s2")));
  // Set while the answer to s2 is still queued. The s2 URL below keeps code=C2, so an answer is
  // settled when the request is received, not when it is sent.
  app.setAnswer("auth", {{"errCode", -2}, {"errStr", "user cancelled"}});
  EXPECT_TRUE(app.receive(auth("s3")));
  runUntilIdle();
  // A null drops its key, as lang does for s2, and the errCode of -2 leaves out the default code
  // for s3.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "url wxA1://auth?code=CODE&country=US&errCode=0&lang=en&state=s1",
                        "link https://vexo.dev/app/wxA1/auth?code=C2&country=US&errCode=0&state=s2",
                        "url wxA1://auth?country=US&errCode=-2&errStr=user%20cancelled&lang=en&state=s3",
                    }));
  ASSERT_EQ(app.requests().size(), 3u);
  EXPECT_EQ(app.requests()[0].toJSON().dump(),
            R"({"appId":"wxA1","kind":"auth","scope":"snsapi_userinfo","state":"s1"})");
}

TEST_F(MessagingAppTest, AnAppThatIsMissingOrBusyAnswersNothing) {
  auto& app = MessagingApp::current();
  app.setTakesRequests(false);
  EXPECT_FALSE(app.receive(auth("s")));
  app.setInstalled(false);
  EXPECT_FALSE(app.receive(auth("s")));
  EXPECT_FALSE(app.launchApp("hi"));
  runUntilIdle();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(app.requests().size(), 1u);  // the busy app saw it; the missing one did not
  EXPECT_EQ(app.requests()[0].toJSON()["taken"], false);
}

TEST_F(MessagingAppTest, HeldAnswersWaitForRelease) {
  auto& app = MessagingApp::current();
  app.setAnswer("auth", {{"hold", true}});
  app.receive(auth("s1"));
  std::vector<std::string> page;
  // An answer on the auth page goes to this callback instead of the opener, yet the same hold
  // keeps it back.
  app.answerOnAuthPage(auth("s2"), [&](const MessagingAppMessage& m) { page.push_back(m.fields.at("state")); });
  runUntilIdle();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(page.empty());
  app.release();
  runUntilIdle();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(page, std::vector<std::string>{"s2"});
  EXPECT_EQ(app.requests()[1].toJSON()["authPage"], true);
}

TEST_F(MessagingAppTest, LaunchOpensTheRegisteredApp) {
  auto& app = MessagingApp::current();
  // Launching fails until registerApp has named the app to open.
  EXPECT_FALSE(app.launchApp("hi"));
  app.registerApp("wxA1", "https://vexo.dev/app/");
  EXPECT_TRUE(app.launchApp("hi there"));
  runUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{"url wxA1://launch?messageExt=hi%20there"});
}
}  // namespace
