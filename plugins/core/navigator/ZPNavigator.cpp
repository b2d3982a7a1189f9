/*
 * Serves a page's calls about its surroundings: safe area, cookies, shortcut, splash screen,
 * status bar, user agent, permissions and orientation. registerZPNavigator binds selector texts to
 * the methods, which read their arguments by position. Methods that return ZPSyncResult answer at
 * once, while createShortcut and requestPermission answer through a callback id in slot 1. The
 * state lives in QLRCore, the app context and the shared cookie storage, so setters and getters
 * meet there and not in this class. onAppFrameWillClose drops the app and the frame, after which
 * the methods take their paths for a missing app.
 */
#include "plugins/core/navigator/ZPNavigator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSStringCase.h"
#include "platform/core/base/JLDeviceInfo.h"
#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreWindow.h"
#include "platform/core/log/QLRLOG.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNStringDigest.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIKitTypes.h"

namespace {
using P = ZPPluginParamHelper;

// The index is the code that getStatusWithAuthStr returns, so the order here and the numbers there
// must change together.
constexpr const char* kPermissionTexts[] = {"authorized", "denied", "undetermined", "unknown"};



// False when there is no core or no window. While it is true, setStatusBarStyle changes nothing
// and isImmersedStatusbar answers false.
bool coreBarVisible() {
  auto core = QLRCore::Instance();
  auto window = core ? core->coreWindow() : nullptr;
  return window && window->getBarVisble();
}

// Both ends count: 16 and 30 pass, 31 does not. hasNotchInScreen falls back to the window insets
// for types outside the range, and getStatusbarHeight uses the result to choose between 44 and 20.
bool notchedByType() {
  const int64_t type = JLDeviceOSInfo::deviceType();
  return type >= 16 && type <= 30;
}

// The permission of a module that may not be in the app: its class answers a status text.
int64_t permissionOfClass(const char* className, const char* selector) {
  // The class is found by name at run time, so this file needs no header of the module. No answer
  // gives 3, "unknown".
  auto status = sendClassMessage<std::string>(className, selector);
  return status ? ZPNavigator::getStatusWithAuthStr(*status) : 3;
}

// Takes the application identifier from the embedded provisioning profile and cuts it after the
// first dot: "<string>AB12.com.x.app</string>" gives "com.x.app". A profile without a usable
// entry, or one that cannot be read, gives an empty string. The bundle identifier is used only
// when there is no profile file.
std::optional<std::string> signatureValue() {
  if (auto file = NSBundle::mainBundle().pathForResource("embedded", "mobileprovision")) {
    auto bytes = readFileBytes(*file);
    std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The value is expected on the line after the key. The first line with the key decides;
      // later ones are not tried.
      if (lines[i].find("application-identifier") == std::string::npos) continue;
      if (i + 1 >= lines.size()) return std::string();
      const std::string& next = lines[i + 1];
      auto open = next.find("<string>"), close = next.find("</string>");
      if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
      // 8 is the length of "<string>". Indentation and a trailing "\r" lie outside the tags and so
      // do not get into the value.
      std::string value = next.substr(open + 8, close - open - 8);
      auto dot = value.find('.');
      return dot == std::string::npos ? value : value.substr(dot + 1);
    }
    return std::string();
  }
  return NSBundle::mainBundle().bundleIdentifier();
}
}  // namespace

// ---- safe area --------------------------------------------------------------------------

ZPSyncResult ZPNavigator::getSafeAreaInsets(const ZPMethod&) {
  auto core = QLRCore::Instance();
  auto app = appContext();
  if (!core) return resultWithNull();
  // Refreshes the insets before they are read on the next line; otherwise the answer could be that
  // of an earlier window state.
  core->updateSafeArea();
  const UIEdgeInsets w = core->windowSafeAreaInsets();
  // A bottom inset above zero on system 11 or later is what counts as notched here, whatever the
  // device type says.
  const bool notched = Device::current().systemMajorVersion() >= 11 && w.bottom > 0;
  const QLRCoreAppSafeArea area = app ? app->appInfo().safearea : QLRCoreAppSafeArea{};
  // The value 2 switches a side off for the page; other values allow it. Without an app the
  // defaults of QLRCoreAppSafeArea apply.
  const bool topAllowed = area.top != 2, leftAllowed = area.left != 2, bottomAllowed = area.bottom != 2,
             rightAllowed = area.right != 2;
  auto frame = JSFrameContext();
  const bool padWithTitleBar = Device::current().profile().idiom == UIUserInterfaceIdiomPad && frame &&
                               frame->isTitleNViewAppendStatusbarHeight();
  const int64_t orientation = core->statusBarOrientation();
  // page follows the app's settings, while device reports the insets without regard to them. With
  // upright insets of top 44 and bottom 34 and the bottom side switched off, bottom is 0 but
  // deviceBottom stays 34.
  UIEdgeInsets page{}, device{};
  // 1 and 2 are the upright orientations, 3 and 4 the sideways ones. Any other value leaves both
  // sets at zero.
  if (orientation == 1 || orientation == 2) {
    page.top = notched ? w.top : 20;
    // A switched-off top is not enough by itself: the page gets 0 only if the app also has status
    // bar mode 2 and full screen is off. Otherwise the height above stands.
    if (app && app->statusBarMode() == 2 && !QLRCore::isFullScreen() && !topAllowed) page.top = 0;
    page.bottom = notched && bottomAllowed ? w.bottom : 0;
    device = notched ? w : UIEdgeInsets{20, 0, 0, 0};
  } else if (orientation == 3 || orientation == 4) {
    // Held sideways, the page's top does not come from the window inset: it is 20 on a pad whose
    // title bar includes the status bar height, else 0.
    page.top = !topAllowed ? 0 : (padWithTitleBar ? 20 : 0);
    page.left = notched && leftAllowed ? w.left : 0;
    page.right = notched && rightAllowed ? w.right : 0;
    page.bottom = notched && bottomAllowed ? w.bottom : 0;
    // The order is top, left, bottom, right. The window's top inset is reported only in the pad
    // title bar case.
    if (notched) device = padWithTitleBar ? w : UIEdgeInsets{0, w.left, w.bottom, w.right};
    else device = UIEdgeInsets{padWithTitleBar ? 20.0 : 0.0, 0, 0, 0};
  }
  // Rounds to single precision before the value goes into JSON, so 20.1 is answered as about
  // 20.1000004, while whole numbers stay exact.
  auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  nlohmann::json answer = {{"top", single(page.top)},         {"left", single(page.left)},
                           {"bottom", single(page.bottom)},   {"right", single(page.right)},
                           {"deviceTop", single(device.top)}, {"deviceLeft", single(device.left)},
                           {"deviceBottom", single(device.bottom)}, {"deviceRight", single(device.right)}};
  return resultWithJSON(answer);
}

// ---- cookies ------------------------------------------------------------------------------

void ZPNavigator::setCookie(const ZPMethod& command) {
  const auto &url = command.getArgumentAtIndex(0), &header = command.getArgumentAtIndex(1);
  if (!url.is_string() || !header.is_string()) return;
  auto parsed = NSURL::URLWithString(url.get<std::string>());
  if (!parsed) return;
  NSHTTPCookieStorage::sharedHTTPCookieStorage().setCookies(
      NSHTTPCookie::cookiesWithResponseHeaderFields(header.get<std::string>(), *parsed));
}

void ZPNavigator::removeCookie(const ZPMethod& command) {
  const auto& url = command.getArgumentAtIndex(0);
  if (!url.is_string()) return;
  auto parsed = NSURL::URLWithString(url.get<std::string>());
  if (!parsed) return;
  auto& storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
  // Uses the same URL match as getCookie, so the cookies getCookie would list are the ones
  // deleted; those of other addresses stay.
  for (const auto& cookie : storage.cookiesForURL(*parsed)) storage.deleteCookie(cookie);
}

void ZPNavigator::removeSessionCookie(const ZPMethod&) { NSHTTPCookieStorage::sharedHTTPCookieStorage().removeSessionCookies(); }

void ZPNavigator::removeAllCookie(const ZPMethod&) { NSHTTPCookieStorage::sharedHTTPCookieStorage().removeAllCookies(); }

ZPSyncResult ZPNavigator::getCookie(const ZPMethod& command) {
  const auto& url = command.getArgumentAtIndex(0);
  auto parsed = url.is_string() ? NSURL::URLWithString(url.get<std::string>()) : std::nullopt;
  if (!parsed) return resultWithNull();
  auto cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*parsed);
  // No match answers null and not an empty text, the same as for an address that cannot be parsed.
  if (cookies.empty()) return resultWithNull();
  std::string text;
  // Two cookies give "a=1; b=2"; the separator is left out while the text is still empty.
  for (const auto& c : cookies) text += (text.empty() ? "" : "; ") + c.name + "=" + c.value;
  return text;
}

// ---- shortcut, splash, full screen ----------------------------------------------------------

void ZPNavigator::createShortcut(const ZPMethod& command) {
  const auto& given = command.getArgumentAtIndex(0);
  // Works on a copy, since the app's fields are added below. Anything but an object starts as an
  // empty one.
  nlohmann::json options = given.is_object() ? given : nlohmann::json::object();
  auto app = appContext();
  if (app) {
    // The app's own id replaces whatever the page sent, whereas name and icon below are filled in
    // only when the page left them out.
    options[g_qlr_string_appid] = app->appInfo().appID;
    if (app->isQuickrun()) {
      options[g_qlr_string_stream] = true;
      if (!options.contains(g_qlr_string_name)) options[g_qlr_string_name] = app->appInfo().name;
      if (!options.contains(g_qlr_string_icon)) options[g_qlr_string_icon] = app->workRootPath() + "/icon.png";
      options["testver"] = app->isTestVersion();
    }
  }
  std::string url = "http://127.0.0.1:13131/mKsHotCut.html";
  // Invalid UTF-8 in the page's options is replaced and does not throw. The JSON becomes the whole
  // query, so it is percent-encoded on the next line.
  const std::string json = options.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
  url += "?" + NSStringEncoding::stringByAddingPercentEncoding(json, "");

  auto core = QLRCore::Instance();
  // This path ends without calling the page back, even if a callback id was given. It concerns
  // only quickrun apps.
  if (core && !core->isCanCreateShortCut() && app && app->isQuickrun()) return;
  nlohmann::json answer = nlohmann::json::object();
  auto application = UIApplication::sharedApplication();
  if (application->canOpenURL(url)) {
    if (core) {
      // The address points to this device itself, so the local server has to be started before the
      // URL is opened.
      core->startHttpServerForShortcut();
      core->setIsCreateShortCut(true);
    }
    application->openURL(url, nlohmann::json::object(), nullptr);
  } else {
    answer["code"] = -1;
  }
  // Set on both paths, as opening the page does not show whether the user added the shortcut. Only
  // a failure to open adds code -1.
  answer["result"] = "unknown";
  answer["sure"] = false;
  const auto& callbackId = command.getArgumentAtIndex(1);
  // A null id means the page wants no answer. For other ids the JSON text serves as the fallback.
  if (!callbackId.is_null())
    toCallback(P::getStringValue(callbackId, callbackId.dump()),
               QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, answer).toJSONString());
}

void ZPNavigator::closeSplashscreen(const ZPMethod&) {
  QLRLOG::shared().debug("JSWindow_closeSplashscreen");
  // After a tenth of a second, as the splash page's fade-out expects.
  DispatchQueue::main()->asyncAfter(0.1, [app = std::weak_ptr<QLRCoreApp>(appContext())] {
    if (auto strong = app.lock()) strong->doCloseSplashscreen();
  });
}

void ZPNavigator::setFullscreen(const ZPMethod& command) {
  const auto& flag = command.getArgumentAtIndex(0);
  if (!flag.is_number()) return;  // a text "true" is no number
  const bool on = P::getBoolValue(flag, false);
  QLRCore::setFullScreen(on);
  // Sent after the new state is set, so a handler that asks isFullScreen sees it. The value must
  // stay int64_t, because std::any_cast matches the exact type and does not convert.
  if (auto core = QLRCore::Instance()) core->instanceHandleSysEvent(13, std::any(int64_t{on ? 1 : 0}));
}

ZPSyncResult ZPNavigator::isBackground(const ZPMethod&) {
  auto app = appContext();
  // Answers a text, unlike isFullScreen, which answers a boolean. Without an app it is "false".
  return std::string(app && app->appStatus() == 2 ? "true" : "false");
}

ZPSyncResult ZPNavigator::hasSplashscreen(const ZPMethod&) {
  auto app = appContext();
  // Without an app this answers "true": only an app that reports its splash as closed gives
  // "false".
  return std::string(app && app->splashClosed() ? "false" : "true");
}

// ---- status bar ----------------------------------------------------------------------------

void ZPNavigator::setStatusBarStyle(const ZPMethod& command) {
  if (coreBarVisible()) return;
  const auto& slot = command.getArgumentAtIndex(0);
  if (!slot.is_string()) return;
  // Case and outer blanks do not matter, so " UIStatusBarStyleDefault " is accepted.
  const std::string style = lowercaseString(stringByTrimmingCharactersInSet(slot.get<std::string>()));
  if (style == "uistatusbarstyleblackopaque" || style == g_qlr_string_light || style == "uistatusbarstyleblacktranslucent")
    QLRCore::setStatusBarStyle(UIStatusBarStyleLightContent);
  else if (style == "uistatusbarstyledefault" || style == g_qlr_string_dark)
    QLRCore::setStatusBarStyle(UIStatusBarStyleDefault);
  // Also runs for an unknown style name; the app then records the style that is already in force.
  if (auto app = appContext()) app->setStatusBarStyle(QLRCore::getStatusBarStyle());
}

ZPSyncResult ZPNavigator::getStatusBarStyle(const ZPMethod&) {
  const int64_t style = QLRCore::getStatusBarStyle();
  // Styles 1 and 2 both count as light; every other value is answered as dark.
  return resultWithString(style == 1 || style == 2 ? g_qlr_string_light : g_qlr_string_dark);
}

ZPSyncResult ZPNavigator::getUiStyle(const ZPMethod&) {
  bool dark = false;
  if (Device::current().systemMajorVersion() >= 12) {
    // The call waits for the main thread to finish, which is why the block may write to the local
    // variable by reference.
    QLRCore::syncRunInMainThread([&dark] {
      dark = UIApplication::sharedApplication()->keyWindow() && Device::current().profile().userInterfaceStyle == 2;
    });
  }
  return resultWithString(dark ? g_qlr_string_dark : g_qlr_string_light);
}

void ZPNavigator::setStatusBarBackground(const ZPMethod& command) {
  const auto& slot = command.getArgumentAtIndex(0);
  if (!slot.is_string()) return;
  auto color = UIColor::colorWithCSS(slot.get<std::string>());
  // A text that is no colour leaves the old background in place. A valid one is stored in the form
  // CSSColor() gives, so the getter may return another spelling than the page set.
  if (!color) return;
  if (auto app = appContext()) app->setStatusBarColor(color->CSSColor());
}

ZPSyncResult ZPNavigator::getStatusBarBackground(const ZPMethod&) {
  auto app = appContext();
  auto color = app ? UIColor::colorWithCSS(app->statusBarColor()) : std::nullopt;
  return resultWithString(color ? color->CSSColor() : std::string());
}

ZPSyncResult ZPNavigator::getStatusbarHeight(const ZPMethod&) {
  const double top = QLRCore::rootViewEdgeInsets().top;
  // The cast drops the fraction, so 47.5 becomes 47. A top inset of zero falls through to the
  // estimate by device type.
  if (top != 0) return resultWithInt(static_cast<int64_t>(top));
  return resultWithInt(notchedByType() ? 44 : 20);
}

ZPSyncResult ZPNavigator::isImmersedStatusbar(const ZPMethod&) {
  if (coreBarVisible()) return resultWithBool(false);
  auto app = appContext();
  return resultWithBool(app && app->statusBarMode() == 2);
}

ZPSyncResult ZPNavigator::hasNotchInScreen(const ZPMethod&) {
  // The type decides first; the bottom inset is asked only for types outside the range, and
  // without a core the answer is then false.
  if (notchedByType()) return resultWithBool(true);
  auto core = QLRCore::Instance();
  return resultWithBool(core && core->windowSafeAreaInsets().bottom > 0);
}

// ---- user agent, flags ----------------------------------------------------------------------

ZPSyncResult ZPNavigator::setUserAgent(const ZPMethod& command) {
  const auto &agent = command.getArgumentAtIndex(0), &flag = command.getArgumentAtIndex(1);
  // The references to the arguments hold because this call returns only after the block has run.
  QLRCore::syncRunInMainThread([&] {
    if (!agent.is_string()) return;
    bool check = true;
    // A missing flag leaves check true. A text counts as true only if it reads "true" after
    // trimming and lowercasing: " TRUE " passes, "yes" does not.
    if (flag.is_string()) check = lowercaseString(stringByTrimmingCharactersInSet(flag.get<std::string>())) == "true";
    else if (P::isNumber(flag)) check = P::getBoolValue(flag, true);
    if (auto app = appContext()) app->setCustumUserArgent(agent.get<std::string>(), check);
  });
  return resultWithNull();
}

ZPSyncResult ZPNavigator::getUserAgent(const ZPMethod&) {
  auto app = appContext();
  return app ? app->userAgent() : std::string();
}

ZPSyncResult ZPNavigator::isFullScreen(const ZPMethod&) { return resultWithBool(QLRCore::isFullScreen()); }

ZPSyncResult ZPNavigator::isRoot(const ZPMethod&) { return resultWithBool(JLDeviceInfo::__isRoot()); }

ZPSyncResult ZPNavigator::isSimulator(const ZPMethod&) { return resultWithBool(false); }

// ---- permissions ------------------------------------------------------------------------------

void ZPNavigator::requestPermission(const ZPMethod& command) {
  // No permission is requested here: a text id gets "unsupported" whatever slot 0 names, and any
  // other id gets no answer.
  const auto& callbackId = command.getArgumentAtIndex(1);
  if (!callbackId.is_string()) return;
  toSucessCallback(callbackId.get<std::string>(), nlohmann::json{{"result", "unsupported"}});
}

ZPSyncResult ZPNavigator::checkPermission(const ZPMethod& command) {
  const auto& slot = command.getArgumentAtIndex(0);
  const std::string name = slot.is_string() ? lowercaseString(slot.get<std::string>()) : std::string();
  // 4 lies outside the text table, so an unlisted name ends as "unsupported", which differs from
  // 3, "unknown", for a listed module that gave no clear status.
  int64_t index = 4;
  if (name == "camera") index = checkCameraPermission();
  else if (name == "contacts") index = checkContactsPermission();
  else if (name == "gallery") index = checkGalleryPermission();
  else if (name == "location") index = checkLocationPermission();
  else if (name == "notifition") index = checkNotifitionPermission();
  else if (name == "record") index = checkRecordPermission();
  return resultWithString(index >= 0 && index <= 3 ? kPermissionTexts[index] : "unsupported");
}

// The comparison is exact, with no trimming or lowercasing. Any other text gives 3, the same code
// permissionOfClass uses when the class does not answer.
int64_t ZPNavigator::getStatusWithAuthStr(const std::string& status) {
  if (status == g_qlr_string_denied) return 1;
  if (status == g_qlr_string_notDetermined) return 2;
  if (status == g_qlr_string_authorized) return 0;
  return 3;
}

int64_t ZPNavigator::checkCameraPermission() { return permissionOfClass("ZPCamera", "authorizationStatusForVideoType"); }
int64_t ZPNavigator::checkGalleryPermission() { return permissionOfClass("ZPGallery", "authorizationStatus"); }
int64_t ZPNavigator::checkLocationPermission() { return permissionOfClass("ZPGeolocation", "locationAuthorized"); }
int64_t ZPNavigator::checkContactsPermission() { return permissionOfClass("ZPContacts", "authorizationStatus"); }
int64_t ZPNavigator::checkNotifitionPermission() { return permissionOfClass("ZPPush", "notificationAuthorized"); }
int64_t ZPNavigator::checkRecordPermission() { return permissionOfClass("ZPRecord", "authorizationStatusForRecord"); }

// ---- orientation, signature ----------------------------------------------------------------------

ZPSyncResult ZPNavigator::getOrientation(const ZPMethod&) {
  auto core = QLRCore::Instance();
  // A missing core counts as 0 and, like upright orientation 1, answers 0 degrees.
  switch (core ? core->statusBarOrientation() : 0) {
    case 2: return resultWithInt(180);
    case 3: return resultWithInt(90);
    case 4: return resultWithInt(-90);
    default: return resultWithInt(0);
  }
}

ZPSyncResult ZPNavigator::getSignature(const ZPMethod&) {
  auto value = signatureValue();
  // No value and an empty value both answer an empty text, so a page does not receive the digest
  // of an empty string.
  if (!value || value->empty()) return resultWithString("");
  return resultWithString(vn_convertToMD5(*value));
}

// Clears both links once the frame closes. From then on appContext() is null: getUserAgent, for
// example, answers an empty text and setStatusBarBackground does nothing.
void ZPNavigator::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>&) {
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

void registerZPNavigator(ClassTable& table) {
  using N = ZPNavigator;
  // Each text ends in a colon because the method takes one argument, as in an Objective-C
  // selector. The text is the name a call uses, so renaming the C++ method does not affect pages,
  // but changing the text does.
  table.add<ZPNavigator>("ZPNavigator", "ZPPlugin")
      .method("getSafeAreaInsets:", &N::getSafeAreaInsets)
      .method("setCookie:", &N::setCookie)
      .method("removeCookie:", &N::removeCookie)
      .method("removeSessionCookie:", &N::removeSessionCookie)
      .method("removeAllCookie:", &N::removeAllCookie)
      .method("getCookie:", &N::getCookie)
      .method("createShortcut:", &N::createShortcut)
      .method("closeSplashscreen:", &N::closeSplashscreen)
      .method("setFullscreen:", &N::setFullscreen)
      .method("isBackground:", &N::isBackground)
      .method("hasSplashscreen:", &N::hasSplashscreen)
      .method("setStatusBarStyle:", &N::setStatusBarStyle)
      .method("getStatusBarStyle:", &N::getStatusBarStyle)
      .method("getUiStyle:", &N::getUiStyle)
      .method("setStatusBarBackground:", &N::setStatusBarBackground)
      .method("getStatusBarBackground:", &N::getStatusBarBackground)
      .method("getStatusbarHeight:", &N::getStatusbarHeight)
      .method("isImmersedStatusbar:", &N::isImmersedStatusbar)
      .method("hasNotchInScreen:", &N::hasNotchInScreen)
      .method("setUserAgent:", &N::setUserAgent)
      .method("getUserAgent:", &N::getUserAgent)
      .method("isFullScreen:", &N::isFullScreen)
      .method("requestPermission:", &N::requestPermission)
      .method("checkPermission:", &N::checkPermission)
      .method("getOrientation:", &N::getOrientation)
      .method("getSignature:", &N::getSignature)
      .method("isRoot:", &N::isRoot)
      .method("isSimulator:", &N::isSimulator);
}
