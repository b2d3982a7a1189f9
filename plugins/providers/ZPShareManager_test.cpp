/*
 * Drives the share feature as a page does, through engine calls, and compares the answers as lines
 * of text. FakeShare holds each request it is given, so a test decides when and how a send or an
 * authorisation ends, and time moves only as the test advances it. The fixture's manifest maps
 * "fake" to that class, and the manager builds it on getServices or load, so a test calls one of
 * these before it uses fake(). Two tests outside the fixture check message parsing and scene
 * mapping without an engine.
 */
#include "plugins/providers/ZPShareManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/device/Device.h"
#include "platform/device/ShareSheets.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/ZPAuthorizeView.h"
#include "plugins/providers/ZPShare.h"
#include "plugins/providers/ZPShareControl.h"
#include "plugins/providers/ZPShareMessage.h"
#include "plugins/providers/ZPWXShare.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
// A provider whose sends and authorisations the test ends by hand.
class FakeShare : public ZPShare {
 public:
  void doInit() override {
    // Equal to the key in the manifest's extends map, so the manager recognises the provider as
    // already built.
    setType("fake");
    setNote("Fake");
    setNativeClient(true);
  }
  using ZPShare::authorizeWithURL;
  using ZPShare::send;
  // Returning true without ending the request leaves it pending until the test calls onSuccess or
  // onFailure on it.
  bool send(const ZPShareMessage& message, const std::shared_ptr<ZPJSRequest>& request) override {
    sent.push_back(message.title.value_or("?"));
    pending.push_back(request);
    return true;
  }
  bool authorizeWithURL(const std::optional<std::string>&, const std::shared_ptr<ZPJSRequest>& request) override {
    // Keeps just the latest request, so a test must end one authorisation before it starts
    // another.
    authorizing = request;
    return true;
  }
  // Shows up as accessToken in the answer to a successful authorisation.
  std::optional<std::string> getToken() override { return "TOKEN"; }
  std::shared_ptr<ZPAuthorizeView> getAuthorizeControl() override {
    // Each call makes a new view; the member lets a test post events from the one the control was
    // given last.
    view = std::make_shared<LoadingView>();
    return view;
  }
  // Posts its events as a real page would once it loads.
  class LoadingView : public ZPAuthorizeView {
   public:
    // Posts at once, so a single load call is enough to bring the page its "load" event.
    void loadAuthPage() override { postOnloadedEvt(); }
  };
  // Filled together with pending, so sent[i] is the title of the request in pending[i].
  std::vector<std::string> sent;
  std::vector<std::shared_ptr<ZPJSRequest>> pending;
  std::shared_ptr<ZPJSRequest> authorizing;
  std::shared_ptr<LoadingView> view;
};

class ZPShareManagerTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerProviderClasses(ClassTable::shared());
    // Must be registered before the engine starts with a manifest that names it. "NoSuchClass" is
    // left unregistered on purpose, to show that such an entry is skipped.
    ClassTable::shared().add<FakeShare>("FakeShare", "ZPShare");
    // The sheets are shared by the whole process, so they are cleared on both sides of a test.
    ShareSheets::current().reset();
    startEngine(writeProviderBundle(
        sandbox.path(), R"({"Share": {"class": "ZPShareManager", "extends": {"fake": "FakeShare", "x": "NoSuchClass"}}})"));
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    ShareSheets::current().reset();
    // Puts the default device back after the tablet test, or later tests would get popovers as
    // well.
    Device::current().setProfile(DeviceProfile());
  }
  // Drops older answers first, so the result holds only what arrived during this call. Answers
  // that need time to pass are read later with answered().
  std::vector<std::string> call(const std::string& action, const json& args) {
    clearAnswers();
    pageCall("Share", action, args);
    runUntilIdle();
    return answered();
  }
  // Writes each answer as callback id, status and message, such as "c 1 0" for a success or "c1 2
  // {...}" for an error, with "keep" added if the callback stays open. Reading also clears, so a
  // second read shows only newer answers.
  std::vector<std::string> answered() {
    std::vector<std::string> out;
    for (const auto& a : answers()) {
      auto result = json::parse(a.resultJSON);
      out.push_back(a.callbackId + " " + result["status"].dump() + " " + result["message"].dump() +
                    (result["keepCallback"] == true ? " keep" : ""));
    }
    clearAnswers();
    return out;
  }
  std::shared_ptr<ZPShareManager> manager() {
    // The manager belongs to the page "p1", and is looked up each time rather than stored.
    return std::dynamic_pointer_cast<ZPShareManager>(app()->pluginFor(app()->frameWithId("p1"), "Share"));
  }
  // The capitals make each use of this helper check the lookup that ignores case as well. It gives
  // null until the provider has been built.
  std::shared_ptr<FakeShare> fake() { return std::dynamic_pointer_cast<FakeShare>(manager()->getShareObjectByType("FAKE")); }
  using Lines = std::vector<std::string>;
};

TEST(ZPShareMessageTest, ScenesInterfacesAndPicturesParseAsPagesGiveThem) {
  struct Case {
    json extra;
    int64_t scene;
  };
  // Scene names match in any case, and the spelling "wxsencetimeline" counts too. No scene, or an
  // unknown one such as "moments", gives 1.
  for (const auto& c : {Case{nullptr, 1}, Case{{{"scene", "WXSCENETIMELINE"}}, 0}, Case{{{"scene", "wxsencetimeline"}}, 0},
                        Case{{{"scene", "WXSceneFavorite"}}, 2}, Case{{{"scene", "WXSceneSession"}}, 1},
                        Case{{{"scene", "moments"}}, 1}}) {
    json dict = {{"type", "text"}};
    if (!c.extra.is_null()) dict["extra"] = c.extra;
    EXPECT_EQ(ZPShareMessage::msgWithDict(dict)->scene, c.scene) << c.extra;
  }
  // The spelling "SLIENT" is the one that gives 1; "silent" gets 0, just as "auto" does.
  const std::pair<const char*, int64_t> interfaces[] = {{"silent", 0}, {"SLIENT", 1}, {"Editable", 2}, {"auto", 0}};
  for (const auto& [text, value] : interfaces)
    EXPECT_EQ(ZPShareMessage::msgWithDict({{"interface", text}})->interface, value) << text;
  EXPECT_FALSE(ZPShareMessage::msgWithDict("text"));
  // An empty picture list counts as none, so the thumbnail serves as both picture and thumbnail.
  // The numeric latitude 1.5 is kept as text.
  auto message = ZPShare::getMsgWithDict({{"pictures", json::array()}, {"thumbs", {"t.jpg"}}, {"geo", {{"latitude", 1.5}}}});
  EXPECT_FALSE(message->pictures);
  EXPECT_EQ(message->sendPict, "t.jpg");
  EXPECT_EQ(message->sendThumb, "t.jpg");
  EXPECT_EQ(message->latitude, "1.5");
  EXPECT_EQ(message->msgType, "none");
}

// 0 and 1 change places, 2 stays, and an unlisted value such as 7 falls back to 0.
TEST(ZPWXShareTest, MessageScenesMapToTheKitsScenes) {
  EXPECT_EQ(ZPWXShare::kitScene(1), 0);
  EXPECT_EQ(ZPWXShare::kitScene(0), 1);
  EXPECT_EQ(ZPWXShare::kitScene(2), 2);
  EXPECT_EQ(ZPWXShare::kitScene(7), 0);
}

TEST_F(ZPShareManagerTest, ProvidersAreFoundIgnoringCaseAndUnknownOnesAnswerWithoutAMessage) {
  // Has to be the first call: the same id is found once getServices has built the provider.
  EXPECT_EQ(call("send", {"c0", "fake", json::object()}), Lines{R"(c0 2 {"code":640018})"});  // before getServices
  // Only "fake" is listed, as the "x" entry names a class that doesn't exist.
  EXPECT_EQ(call("getServices", {"s"}),
            Lines{R"(s 1 [{"authenticated":false,"description":"Fake","id":"fake","nativeClient":true}])"});
  EXPECT_EQ(call("authorize", {"c1", "nobody"}), Lines{R"(c1 2 {"code":640018})"});
  // The provider exists but FakeShare doesn't override this action, so the refusal gives the same
  // -3 as a missing provider would.
  EXPECT_EQ(call("launchMiniProgram", {"c2", "fake", json::object()}),
            Lines{R"~(c2 2 {"code":-3,"message":"Unknown error (-3)"})~"});
  EXPECT_EQ(fake()->name(), "Share");
  EXPECT_EQ(fake()->content(), "Fake");
}

// Covers both halves of the queue's life: requests refused without authorisation, then requests
// sent after it.
TEST_F(ZPShareManagerTest, SendsWaitForAuthorisationAndGoOutOneStepAtATime) {
  call("getServices", {"s"});
  call("send", {"a", "fake", {{"title", "first"}}});
  call("send", {"b", "fake", {{"title", "second"}}});
  advance(0.05);
  EXPECT_TRUE(answered().empty());  // the steps are 0.1 s away
  // Not authorised: each step answers one request 64003 once and takes it out of the queue.
  advance(0.05);
  EXPECT_EQ(answered(), (Lines{R"~(a 2 {"code":64003,"message":"Unknown error (64003)"})~",
                               R"~(b 2 {"code":64003,"message":"Unknown error (64003)"})~"}));
  // One second is ten steps, enough to show that no request is answered twice.
  advance(1);
  EXPECT_TRUE(answered().empty());
  EXPECT_EQ(fake()->queuedRequests(), 0u);

  call("authorize", {"auth", "fake"});
  // From here the provider counts as authorised, so the sends below go out where the earlier ones
  // were refused.
  fake()->authorizing->onSuccess();
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{R"(auth 1 {"accessToken":"TOKEN","authenticated":true,"description":"Fake","id":"fake","nativeClient":true})"});
  call("send", {"c", "fake", {{"title", "third"}}});
  call("send", {"d", "fake", {{"title", "fourth"}}});
  advance(0.1);
  EXPECT_EQ(fake()->sent, (Lines{"third", "fourth"}));  // in order, one a step
  advance(1);
  // Both requests are still unanswered at this point, so a step that took them again would send
  // each title twice.
  EXPECT_EQ(fake()->sent.size(), 2u);  // pending requests are not taken again
  // Ends the first request alone; "d" must stay unanswered until its own request ends.
  fake()->pending[0]->onSuccess();
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{"c 1 0"});
  fake()->pending[1]->onFailure(NSError::make("WeChat Share", -2, "User clicks to cancel and return"));
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{R"(d 2 {"code":-2,"message":"User clicks to cancel and return"})"});
  EXPECT_EQ(fake()->queuedRequests(), 0u);
}

TEST_F(ZPShareManagerTest, AFailedAuthorisationDropsTheWaitingSendsUnanswered) {
  call("getServices", {"s"});
  // Authorisation starts before the send, so the send waits for its outcome instead of being
  // refused with 64003.
  call("authorize", {"auth", "fake"});
  call("send", {"a", "fake", {{"title", "first"}}});
  fake()->authorizing->onFailure(NSError::make("D", 7, "no"));
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{R"(auth 2 {"code":7,"message":"no"})"});
  // Runs past the step that would have answered "a", to show that the failure removed it from the
  // queue.
  advance(1);
  EXPECT_TRUE(answered().empty());
  EXPECT_EQ(fake()->queuedRequests(), 0u);
  EXPECT_TRUE(fake()->sent.empty());
}

TEST_F(ZPShareManagerTest, ControlsSitInThePageAndSendKeptEvents) {
  // After the id and callback come the visible flag, then x 10, y 20, width 100 and height 50.
  call("create", {"k1", "ctl", true, 10, 20, 100, 50});
  call("create", {"k1", "other", false, 0, 0, 1, 1});  // exists: only hidden
  auto control = manager()->control("k1");
  ASSERT_TRUE(control);
  EXPECT_TRUE(control->isHidden());
  EXPECT_EQ(control->frame().size.width, 100);
  EXPECT_EQ(control->superview(), app()->frameWithId("p1")->webEngine().webview());
  call("setVisible", {"k1", "1"});
  EXPECT_FALSE(control->isHidden());
  call("setVisible", {"k1", json::object()});  // ignored
  EXPECT_FALSE(control->isHidden());
  // The event goes to "ctl", the callback given to the first create, and not to one of load's
  // arguments. It is kept open because more events follow.
  EXPECT_EQ(call("load", {"k1", "fake"}), Lines{R"(ctl 1 {"evt":"load"} keep)"});
  fake()->view->postOnauthenticatedEvt();
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{R"(ctl 1 {"authenticated":true,"evt":"auth","type":"fake"} keep)"});
  fake()->view->postOnErrorEvt(NSError::make("D", 5, "gone"));
  runUntilIdle();
  EXPECT_EQ(answered(), Lines{R"(ctl 2 {"code":5,"message":"gone"} keep)"});
  // The error undoes the authorisation that the event before it had set.
  EXPECT_FALSE(fake()->authenticated());
  EXPECT_TRUE(call("load", {"nothing", "fake"}).empty());
}

// The profile must be set before the call, because the device idiom is read while the sheet is
// being built.
TEST_F(ZPShareManagerTest, OnATabletTheShareSheetIsAPopoverAtThePagesFoot) {
  auto profile = DeviceProfile::tablet();
  Device::current().setProfile(profile);
  auto root = std::make_shared<UIViewController>();
  auto window = std::make_shared<UIWindow>(CGRect{0, 0, 768, 1024});
  // Without a root controller in the window, presentSheet would have nothing to present from and
  // would answer -3.
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  call("sendWithSystem", {"c", {{"content", "C"}}});
  // Gives the presentation time to finish before the offer is inspected.
  advance(1);
  ASSERT_EQ(ShareSheets::current().offers().size(), 1u);
  EXPECT_TRUE(ShareSheets::current().offers()[0].popover);
  // Stands for the user completing the share; the completion handler turns it into the success
  // value 0.
  EXPECT_TRUE(ShareSheets::current().answer(true));
  advance(1);
  EXPECT_EQ(answered(), Lines{"c 1 0"});
  EXPECT_EQ(call("sendWithSystem", {"c2"}), Lines{R"(c2 2 {"code":-1,"message":"Parameter error"})"});  // no message
}
}  // namespace
