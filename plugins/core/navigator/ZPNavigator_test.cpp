#include "plugins/core/navigator/ZPNavigator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/storage/StorageManager.h"
#include "platform/core/base/VNStringDigest.h"
#include "platform/device/Device.h"
#include "platform/device/URLOpener.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/NSURL.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIApplication.h"

namespace {
using nlohmann::json;

// Stand-ins of the modules whose classes the navigator asks for permission states.
struct FakeCamera : NSObject {
  // Read again on each call, so a test can change the state after the class is registered.
  static std::string status;
  static std::string authorizationStatusForVideoType() { return status; }
};
std::string FakeCamera::status = "authorized";
struct FakeGallery : NSObject {
  static std::string authorizationStatus() { return "denied"; }
};
// The word differs from the page's: "notDetermined" here reaches the page as "undetermined".
struct FakeGeolocation : NSObject {
  static std::string locationAuthorized() { return "notDetermined"; }
};

// Keeps system events as pairs of event number and payload. The pointer form of any_cast yields
// null instead of throwing, so a payload that is no int64_t is kept as -1.
struct SysEvents : QLRCoreObserver {
  void coreDidReceiveSysEvent(int64_t event, const std::any& object, bool) override {
    auto* n = std::any_cast<int64_t>(&object);
    seen.push_back({event, n ? *n : -1});
  }
  std::vector<std::pair<int64_t, int64_t>> seen;
};

class ZPNavigatorTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    Device::current().reset();
    URLOpener::shared().reset();
    UIApplication::sharedApplication()->TEST_reset();
    registerZPNavigator(ClassTable::shared());
    // The three files are written before startEngine gets the folder. The id comes back as "appid"
    // in the shortcut's options, and the bundle identifier is what getSignature digests while
    // there is no embedded.mobileprovision.
    std::ofstream(bundle_.file("app.json")) << R"({"id": "NavTest", "name": "Nav Test"})";
    std::ofstream(bundle_.file("Info.json")) << R"({"CFBundleIdentifier": "dev.vexo.navtest"})";
    std::ofstream(bundle_.file("features.json")) << R"({"Navigator": "ZPNavigator"})";
    startEngine(bundle_.path());
    app_ = app();
    frame_ = app_->openFrame("p1");
    // The cast gives null when the feature name leads to another class. The fatal check after it
    // then keeps the test body from running with a null `nav_`.
    nav_ = std::dynamic_pointer_cast<ZPNavigator>(app_->pluginFor(frame_, "Navigator"));
    ASSERT_TRUE(nav_);
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    StorageManager::TEST_reset();
    Device::current().reset();
    UIApplication::sharedApplication()->TEST_reset();
  }
  static ZPMethod method(json args) { return ZPMethod{std::move(args), "p1"}; }
  void setOrientation(int64_t o) { UIApplication::sharedApplication()->setStatusBarOrientation(o); }

  TempDir bundle_;
  std::shared_ptr<QLRCoreApp> app_;
  std::shared_ptr<QLRCoreAppFrame> frame_;
  std::shared_ptr<ZPNavigator> nav_;
};

// Orientation 1 is portrait, 3 and 4 are landscape, and 0 is none of these, so all its insets are
// expected to be 0.
TEST_F(ZPNavigatorTest, SafeAreaTable) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    int64_t orientation;
    bool titleBar;
    json expected;  // top, left, bottom, right, deviceTop, deviceLeft, deviceBottom, deviceRight
  } cases[] = {
      {"notched portrait", DeviceProfile::phone(), 1, false, {47, 0, 34, 0, 47, 0, 34, 0}},
      {"notched landscape", DeviceProfile::phone(), 3, false, {0, 47, 21, 47, 0, 47, 21, 47}},
      {"plain portrait", DeviceProfile::phoneWithoutNotch(), 1, false, {20, 0, 0, 0, 20, 0, 0, 0}},
      {"plain landscape", DeviceProfile::phoneWithoutNotch(), 4, false, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"tablet portrait", DeviceProfile::tablet(), 1, false, {24, 0, 20, 0, 24, 0, 20, 0}},
      {"tablet landscape with title bar", DeviceProfile::tablet(), 3, true, {20, 0, 20, 0, 24, 0, 20, 0}},
      {"tablet landscape", DeviceProfile::tablet(), 3, false, {0, 0, 20, 0, 0, 0, 20, 0}},
      {"unknown orientation", DeviceProfile::phone(), 0, false, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Same order as the columns of `expected`: index i names the key whose value is in column i.
  const char* keys[] = {"top", "left", "bottom", "right", "deviceTop", "deviceLeft", "deviceBottom", "deviceRight"};
  for (const auto& c : cases) {
    Device::current().setProfile(c.profile);
    setOrientation(c.orientation);
    // Set for each row, so that no row inherits the flag of the one before. On the tablet in
    // landscape it raises "top" from 0 to 20 and "deviceTop" from 0 to 24.
    frame_->setIsTitleNViewAppendStatusbarHeight(c.titleBar);
    auto answer = json::parse(*nav_->getSafeAreaInsets(method(json::array())));
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(answer[keys[i]].get<double>(), c.expected[i].get<double>()) << c.name << " " << keys[i];
  }
}

// Orientation is answered as bare text (90), the style as a JSON string with its quotes ("light").
TEST_F(ZPNavigatorTest, OrientationDegreesAndStatusBar) {
  const std::pair<int64_t, const char*> degrees[] = {{1, "0"}, {2, "180"}, {3, "90"}, {4, "-90"}};
  for (auto [orientation, text] : degrees) {
    setOrientation(orientation);
    EXPECT_EQ(nav_->getOrientation(method(json::array())), text) << orientation;
  }
  // The loop ends in landscape, where the notched phone's top inset is 0. The height of 47 checked
  // further down needs portrait.
  setOrientation(1);

  // The rows act on one status bar, so their order counts: "nonsense" expects "light" only because
  // the row before it set that. Blanks around the text and its case do not matter.
  const std::pair<const char*, const char*> styles[] = {
      {"  LIGHT ", "\"light\""}, {"UIStatusBarStyleDefault", "\"dark\""}, {"uistatusbarstyleblackopaque", "\"light\""},
      {"nonsense", "\"light\""},  // unknown text changes nothing
      {"Dark", "\"dark\""}};
  for (auto [style, answer] : styles) {
    nav_->setStatusBarStyle(method(json::array({style})));
    EXPECT_EQ(nav_->getStatusBarStyle(method(json::array())), answer) << style;
  }

  // The height is the root view's top inset while the status bar shows, else by model.
  EXPECT_EQ(nav_->getStatusbarHeight(method(json::array())), "47");
  // The bar stays hidden for both heights below, so 44 with a notch and 20 without one come from
  // the model and not from an inset.
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  EXPECT_EQ(nav_->getStatusbarHeight(method(json::array())), "44");
  Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
  EXPECT_EQ(nav_->getStatusbarHeight(method(json::array())), "20");
  EXPECT_EQ(nav_->hasNotchInScreen(method(json::array())), "false");
  Device::current().setProfile(DeviceProfile::phone());
  EXPECT_EQ(nav_->hasNotchInScreen(method(json::array())), "true");
}

TEST_F(ZPNavigatorTest, FullScreenSendsEvent13) {
  auto events = std::make_shared<SysEvents>();
  // Set after the engine has started, so start-up events are not among those counted.
  QLRCore::Instance()->setObserver(events);
  nav_->setFullscreen(method(json::array({"true"})));  // a text is no number
  EXPECT_TRUE(events->seen.empty());
  nav_->setFullscreen(method(json::array({1})));
  ASSERT_EQ(events->seen.size(), 1u);
  // The payload must be an int64_t 1; another type would show up here as -1.
  EXPECT_EQ(events->seen[0], (std::pair<int64_t, int64_t>{13, 1}));
  EXPECT_EQ(nav_->isFullScreen(method(json::array())), "true");
}

TEST_F(ZPNavigatorTest, PermissionsThroughClassesByName) {
  ClassTable::shared().add<FakeCamera>("ZPCamera").classMethod("authorizationStatusForVideoType",
                                                               &FakeCamera::authorizationStatusForVideoType);
  ClassTable::shared().add<FakeGallery>("ZPGallery").classMethod("authorizationStatus", &FakeGallery::authorizationStatus);
  ClassTable::shared().add<FakeGeolocation>("ZPGeolocation").classMethod("locationAuthorized",
                                                                         &FakeGeolocation::locationAuthorized);
  const std::pair<const char*, const char*> cases[] = {
      {"camera", "\"authorized\""},   {"GALLERY", "\"denied\""},  {"Location", "\"undetermined\""},
      {"CONTACTS", "\"unknown\""},    {"record", "\"unknown\""},  {"NOTIFITION", "\"unknown\""},
      {"microphone", "\"unsupported\""},
  };
  for (auto [name, answer] : cases) EXPECT_EQ(nav_->checkPermission(method(json::array({name}))), answer) << name;
  // A status text outside the known ones falls to "unknown", and the camera class is asked anew
  // instead of an earlier answer being reused.
  FakeCamera::status = "something else";
  EXPECT_EQ(nav_->checkPermission(method(json::array({"camera"}))), "\"unknown\"");
}

TEST_F(ZPNavigatorTest, ShortcutOpensTheLoopbackPageWithEscapedOptions) {
  // Flattens each answer to "callbackId resultJSON", so one comparison covers the receiver, the
  // content and the number of answers.
  auto got = [this] {
    std::vector<std::string> lines;
    for (const auto& a : answers()) lines.push_back(a.callbackId + " " + a.resultJSON);
    return lines;
  };
  nav_->createShortcut(method(json::array({json{{"name", "A & B/?#"}, {"icon", "_www/i.png"}}, "cb1"})));
  runUntilIdle();
  ASSERT_EQ(URLOpener::shared().openedURLs().size(), 1u);
  auto url = NSURL::URLWithString(URLOpener::shared().openedURLs()[0]);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "127.0.0.1");
  EXPECT_EQ(url->port, 13131);
  EXPECT_EQ(url->path, "/mKsHotCut.html");
  // None of these characters may stay raw, or the "&", "/", "?" and "#" in the name could split
  // the URL. "%" is not in the list because the escapes themselves use it.
  EXPECT_EQ(url->query.find_first_of("!*'();:&=+$,/?#[]@ {}\""), std::string::npos) << url->query;
  // Removing the escapes once must give back the page's options as JSON, with the app's id added.
  auto options = json::parse(*NSStringEncoding::stringByRemovingPercentEncoding(url->query));
  EXPECT_EQ(options, (json{{"appid", "NavTest"}, {"name", "A & B/?#"}, {"icon", "_www/i.png"}}));
  EXPECT_TRUE(QLRCore::Instance()->isCreateShortCut());
  EXPECT_EQ(got(), (std::vector<std::string>{
                              R"(cb1 {"status":2,"message":{"result":"unknown","sure":false},"keepCallback":false})"}));

  // When the scheme cannot be opened, the answer differs from the first one only by the added code
  // -1.
  URLOpener::shared().setCanOpenScheme("http", false);
  nav_->createShortcut(method(json::array({json::object(), "cb2"})));
  runUntilIdle();
  EXPECT_EQ(got().back(), R"(cb2 {"status":2,"message":{"code":-1,"result":"unknown","sure":false},"keepCallback":false})");
}

TEST_F(ZPNavigatorTest, SignatureDigestsTheApplicationIdentifier) {
  EXPECT_EQ(nav_->getSignature(method(json::array())), "\"" + vn_convertToMD5("dev.vexo.navtest") + "\"");
  // The file now wins over the bundle identifier. The part up to the first dot is dropped:
  // "TEAM123.dev.vexo.signed" is digested as "dev.vexo.signed". The stream is a temporary, so it
  // is flushed and closed before the next statement reads the file.
  std::ofstream(bundle_.file("embedded.mobileprovision"))
      << "junk\n<key>application-identifier</key>\n\t<string>TEAM123.dev.vexo.signed</string>\nmore\n";
  EXPECT_EQ(nav_->getSignature(method(json::array())), "\"" + vn_convertToMD5("dev.vexo.signed") + "\"");
  // Replaces the former content. A key with no string after it gives an empty signature, not a
  // return to the bundle identifier.
  std::ofstream(bundle_.file("embedded.mobileprovision")) << "<key>application-identifier</key>\n";
  EXPECT_EQ(nav_->getSignature(method(json::array())), "\"\"");
  // The checks above use this same function for their expected values, so a fixed digest is needed
  // to pin the function itself.
  EXPECT_EQ(vn_convertToMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ZPNavigatorTest, UserAgentSplashAndBackground) {
  EXPECT_EQ(nav_->getUserAgent(method(json::array())), "");
  EXPECT_EQ(nav_->setUserAgent(method(json::array({"Vexo/1.0", "false"}))), "null");
  EXPECT_EQ(nav_->getUserAgent(method(json::array())), "Vexo/1.0");
  EXPECT_EQ(nav_->hasSplashscreen(method(json::array())), "true");
  // Closing takes effect later: the splash screen still counts as shown right after the call and
  // is gone once the clock has moved by 0.1.
  nav_->closeSplashscreen(method(json::array()));
  EXPECT_EQ(nav_->hasSplashscreen(method(json::array())), "true");
  advance(0.1);
  EXPECT_EQ(nav_->hasSplashscreen(method(json::array())), "false");
  EXPECT_EQ(nav_->isBackground(method(json::array())), "false");
  QLRCore::handleSysEvent(2, {});
  EXPECT_EQ(nav_->isBackground(method(json::array())), "true");
  EXPECT_EQ(nav_->isSimulator(method(json::array())), "false");
}
}  // namespace
