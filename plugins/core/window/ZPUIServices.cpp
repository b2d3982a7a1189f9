// Facts about a window and the screen (safe area, metrics, full screen, rendered content),
// the favourite and share options, the style-sheet, preload-script and soft-keyboard
// pass-throughs, and messages and module calls to native-engine pages.
#include "plugins/core/window/ZPUI.h"

#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/engine/UIImageScreenshot.h"
#include "platform/runtime/NSNumber.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

namespace {
// Sent to the error callback of JSWindow_checkRenderedContent when the window is not found.
constexpr int64_t kNoWindowCode = -99;
// The order is top, left, bottom, right: 20 points at the top and nothing elsewhere. Used where
// the measured insets do not apply.
constexpr UIEdgeInsets kStatusBarOnly{20, 0, 0, 0};

// Single-precision, as the platform's answer carries them.
double single(double value) { return static_cast<double>(static_cast<float>(value)); }

// atoi stops at the first character that is not a digit, so "11.4.1" gives 11. Text without a
// leading number gives 0 and counts as older.
bool systemIs11OrLater() { return std::atoi(UIDevice::currentDevice().systemVersion().c_str()) >= 11; }

// A pad whose calling page has its title bar under the status bar.
bool isPadWithTitleUnderStatusBar(const std::shared_ptr<QLRCoreAppFrame>& page) {
  // The idiom may be absent and the page may be null; either one makes the answer false.
  const auto idiom = UIDevice::currentDevice().userInterfaceIdiom();
  return idiom && *idiom == UIUserInterfaceIdiomPad && page && page->isTitleNViewAppendStatusbarHeight();
}
}  // namespace

// ---- safe area -------------------------------------------------------------------------------

UIEdgeInsets ZPUI::getDeviceInsets(const UIEdgeInsets& d, UIView* p, const CGRect& w) {
  // Works out how far a window reaches past the safe rectangle on each side. The rectangle is the
  // screen less d, and w, given in the coordinates of p, is converted into it; whatever lies
  // outside is the inset that side needs. For a 375 by 812 screen with d of 44 at the top and 34
  // at the bottom, the rectangle is (0, 44, 375, 734).
  const CGRect s = UIScreen::mainScreen().bounds();
  auto safe = std::make_shared<UIView>(
      CGRectMake(d.left, d.top, s.size.width - d.left - d.right, s.size.height - d.top - d.bottom));
  const CGRect r = safe->frame();
  // Without a view the converted rectangle is all zeros. It then lies at the rectangle's own
  // corner and does not reach past its far edges, so the four results are 0.
  const CGRect f = p ? safe->convertRectFrom(w, p) : CGRect{};
  UIEdgeInsets out;
  // A negative origin is the overlap with the top inset. If w converts to y -44, top is 44; if it
  // converts to y 56, the window starts below the inset and top is 0.
  out.top = f.origin.y < 0 ? -f.origin.y : 0;
  out.left = f.origin.x < 0 ? -f.origin.x : 0;
  // The window's lower edge less the height of the rectangle. With y -44, height 812 and a
  // rectangle 734 high this is -44 + 812 - 734 = 34; a window ending higher gives a negative
  // value, which becomes 0.
  const double bottom = f.origin.y + f.size.height - r.size.height;
  out.bottom = bottom > 0 ? bottom : 0;
  const double right = f.origin.x + f.size.width - r.size.width;
  out.right = right > 0 ? right : 0;
  return out;
}

ZPSyncResult ZPUI::JSWindow_Sync_getSafeAreaInsets(const json& args) {
  // Filled inside the block, which captures by reference. That holds only because
  // syncRunInMainThread returns after the block has run; a queued call would write to dead locals.
  json answer;
  // A view is made and the screen read: on the main thread, whichever thread asks.
  QLRCore::syncRunInMainThread([&] {
    auto window = appWindow();
    const auto& id = slot(args, 0);
    auto frame = window && id.is_string() ? window->getFrameByID(id.get<std::string>()) : nullptr;
    const CGRect webFrame = frame ? frame->webEngine().vnWebFrame() : CGRect{};
    auto core = QLRCore::Instance();
    UIEdgeInsets w, d, c;
    int64_t orientation = UIApplication::sharedApplication()->statusBarOrientation();
    if (core) {
      // The update comes before the reads below, so the insets and orientation are taken after it.
      core->updateSafeArea();
      orientation = core->statusBarOrientation();
      w = core->windowSafeAreaInsets();
    }
    // Chooses between the measured insets and the fixed ones for both orientations: major version
    // 11 or later and a bottom inset above 0 are both required.
    const bool bottomInset = systemIs11OrLater() && w.bottom > 0;
    bool known = true;
    if (orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown) {
      // With measured insets of {44, 0, 34, 0} portrait keeps all of them; if the bottom were 0,
      // it would get {20, 0, 0, 0} instead.
      d = bottomInset ? w : kStatusBarOnly;
    } else if (UIInterfaceOrientationIsLandscape(orientation)) {
      // The pad test looks at the calling page, which need not be the window named in slot 0. In
      // landscape only such a pad keeps a top inset: {20, 44, 21, 44} stays whole for it and
      // becomes {0, 44, 21, 44} otherwise. Without a bottom inset the choice is between 20 at the
      // top and nothing.
      const bool pad = isPadWithTitleUnderStatusBar(JSFrameContext());
      if (bottomInset) d = pad ? w : UIEdgeInsets{0, w.left, w.bottom, w.right};
      else d = pad ? kStatusBarOnly : UIEdgeInsets{};
    } else {
      // For an orientation that is neither portrait nor landscape, no insets are chosen and
      // getDeviceInsets is not called.
      known = false;
    }
    if (known) c = getDeviceInsets(d, frame ? frame->view().get() : nullptr, webFrame);
    // The plain names hold what this window needs, and the device names hold the insets of the
    // whole screen from which they were worked out.
    answer = {{"top", single(c.top)},           {"left", single(c.left)},
              {"bottom", single(c.bottom)},     {"right", single(c.right)},
              {"deviceTop", single(d.top)},     {"deviceLeft", single(d.left)},
              {"deviceBottom", single(d.bottom)}, {"deviceRight", single(d.right)}};
  });
  return resultWithJSON(answer);
}

// ---- metrics, full screen, touches --------------------------------------------------------

void ZPUI::JSWindow_getMetrics(const json& args) {
  auto frame = targetWindow(args);
  const auto callbackId = P::stringValueOrNone(param(args, 0));
  // Without a window or a callback id the call ends silently; no error is sent.
  if (!frame || !callbackId) return;
  const CGRect f = frame->view()->frame();
  const json metrics = {{"left", f.origin.x}, {"top", f.origin.y}, {"width", f.size.width}, {"height", f.size.height}};
  toCallback(*callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, metrics).toJSONString());
}

ZPSyncResult ZPUI::JSWindow_Sync_isFullScreen(const json&) {
  // Full screen is judged by the hidden status bar alone, so the answer does not depend on the
  // window that asks.
  bool hidden = false;
  QLRCore::syncRunInMainThread([&] { hidden = UIApplication::sharedApplication()->isStatusBarHidden(); });
  return resultWithBool(hidden);
}

ZPSyncResult ZPUI::JSWindow_Sync_needTouchEvent(const json& args) {
  QLRCore::syncRunInMainThread([&] {
    if (auto frame = targetWindow(args)) frame->needTouchEvent();
  });
  // The answer is a fixed false and does not tell whether a window was found.
  return resultWithBool(false);
}

// ---- rendered content ----------------------------------------------------------------------

void ZPUI::JSWindow_checkRenderedContent(const json& args) {
  const auto callbackId = P::stringValueOrNone(param(args, 1));
  if (!callbackId) return;  // no function of the page could hear the answer
  auto window = appWindow();
  const auto id = P::stringValueOrNone(param(args, 0));
  auto frame = window && id ? window->getFrameByID(*id) : nullptr;
  if (!frame) {
    toErrorCallback(*callbackId, kNoWindowCode);
    return;
  }
  const auto& options = param(args, 2);
  // Picks the part of the picture to test: top is 0, bottom 1 and center 2. A missing or unknown
  // type falls back to the whole picture.
  const int64_t type = P::getEnumValue(
      P::member(options, g_qlr_string_type),
      {{g_qlr_string_top, 0}, {g_qlr_string_bottom, 1}, {g_qlr_string_center, 2}}, CGImageWhiteRegionWhole);
  auto webview = frame->webEngine().webview();
  // A picture that is pure white in the chosen region counts as not rendered, even if the page
  // drew that white itself.
  auto picture = screenshot(*webview, webview->frame());
  // A web view with no area shows nothing.
  const bool rendered = picture && !checkImageIsPureWhite(*picture, type);
  toSucessCallback(*callbackId, json{{"rendered", rendered}});
}

// ---- favourite and share options ---------------------------------------------------------

void ZPUI::setSavedOptions(const json& args, bool share) {
  // Shared by both setters, with share choosing which options are written. The call is ignored
  // unless the app is in quickrun mode, and slot 0 is tested as text first because
  // get<std::string>() throws on other kinds.
  auto app = appContext();
  auto window = appWindow();
  if (!app || !window || !app->isQuickrun() || !slot(args, 0).is_string()) return;
  auto frame = window->getFrameByID(slot(args, 0).get<std::string>());
  if (!frame) return;
  const auto& options = param(args, 0);
  // A call without a dictionary clears them.
  const json kept = options.is_object() ? options : json(nullptr);
  if (share) frame->setShareOptions(kept);
  else frame->setFavoriteOptions(kept);
}

ZPSyncResult ZPUI::getSavedOptions(const json& args, bool share) {
  auto app = appContext();
  auto window = appWindow();
  // Has the same conditions as setSavedOptions, but a failed one is answered with null instead of
  // silence.
  if (!app || !window || !app->isQuickrun() || !slot(args, 0).is_string()) return resultWithNull();
  auto frame = window->getFrameByID(slot(args, 0).get<std::string>());
  if (!frame) return resultWithNull();
  return resultWithJSON(share ? frame->shareOptions() : frame->favoriteOptions());
}

// The flag is false for favourite and true for share. The setter and getter of one kind must pass
// the same value, or a page would read back the other kind.
void ZPUI::JSWindow_setFavoriteOptions(const json& args) { setSavedOptions(args, false); }
void ZPUI::JSWindow_setShareOptions(const json& args) { setSavedOptions(args, true); }
ZPSyncResult ZPUI::JSWindow_getFavoriteOptions(const json& args) { return getSavedOptions(args, false); }
ZPSyncResult ZPUI::JSWindow_getShareOptions(const json& args) { return getSavedOptions(args, true); }

// ---- style sheets, preload scripts, soft keyboard ------------------------------------------

void ZPUI::JSWindow_setCssText(const json& args) {
  auto frame = targetWindow(args);
  // The if statement declares the text and tests it together with the window; when either is
  // missing, setCssText is not called.
  if (auto text = P::stringValueOrNone(param(args, 0)); frame && text) frame->setCssText(*text);
}

void ZPUI::JSWindow_setCssFile(const json& args) {
  auto frame = targetWindow(args);
  if (auto file = P::stringValueOrNone(param(args, 0)); frame && file) frame->setCssFile(*file);
}

void ZPUI::JSWindow_appendPreloadJsFile(const json& args) {
  auto frame = targetWindow(args);
  if (auto file = P::stringValueOrNone(param(args, 0)); frame && file) frame->appendPreloadJsFile(*file);
}

void ZPUI::JSWindow_setPreloadJsFile(const json& args) {
  auto frame = targetWindow(args);
  if (auto file = P::stringValueOrNone(param(args, 0)); frame && file) frame->setPreloadJsFile(*file);
}

void ZPUI::JSWindow_setSoftinputTemporary(const json& args) {
  auto frame = targetWindow(args);
  // Anything but an object is ignored, leaving the window's earlier setting in place.
  if (frame && param(args, 0).is_object()) frame->setSoftinputTemporary(param(args, 0));
}

// ---- native-engine pages -----------------------------------------------------------------

std::shared_ptr<QLRCoreAppFrame> ZPUI::nativePageTarget(const json& args) const {
  // Chooses the page in three steps: the caller by default, the window named in parameter 1 if
  // that name is not empty, and the app's main frame if the result is null.
  auto target = JSFrameContext();
  const auto name = P::stringValueOrNone(param(args, 1));
  auto window = appWindow();
  // A name that matches no window overwrites the caller with null, so such a call goes on to the
  // main frame and not back to the caller.
  if (name && !name->empty()) target = window ? window->getFrameByName(name) : nullptr;
  if (!target)
    if (auto app = appContext()) target = app->mainFrame();
  return target;
}

void ZPUI::JSWindow_postMessageToZeliNView(const json& args) {
  if (!args.is_array() || args.size() < 2) return;
  // The calling page is passed along as the second argument. With no name given, target and caller
  // are the same page.
  if (auto target = nativePageTarget(args)) target->fireWeexMessage(param(args, 0), JSFrameContext());
}

namespace {
// A module call's result as script: numbers by their kind, whole 64-bit values included.
ZPSyncResult moduleResultText(const std::optional<json>& result) {
  if (!result) return ZPPlugin::resultWithNull();
  const json& value = *result;
  if (value.is_string()) return ZPPlugin::resultWithString(value.get<std::string>());
  if (value.is_array()) return ZPPlugin::resultWithArray(value);
  if (value.is_object()) return ZPPlugin::resultWithJSON(value);
  if (value.is_boolean()) return ZPPlugin::resultWithBool(value.get<bool>());
  if (value.is_number_float()) return ZPPlugin::resultWithDouble(value.get<double>());
  // Unsigned values are tested before is_number_integer(), which is true for them too; read there
  // as int64_t, a value above the signed range would turn negative.
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    // Three ranges: 2147483647 still goes out as a 32-bit number, 2147483648 as a 64-bit one, and
    // 9223372036854775808, one past the signed limit, as a double that may lose low digits.
    if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return ZPPlugin::resultWithInt(static_cast<int32_t>(n));
    return n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? ZPPlugin::resultWithNubmer(*NSNumber::numberWithLongLong(static_cast<int64_t>(n)))
               : ZPPlugin::resultWithDouble(static_cast<double>(n));
  }
  if (value.is_number_integer()) {
    // Mostly negative numbers get here, since the JSON parser stores non-negative integers as
    // unsigned.
    const int64_t n = value.get<int64_t>();
    // A 32-bit result would cut a millisecond time or any larger value.
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
      return ZPPlugin::resultWithInt(static_cast<int32_t>(n));
    return ZPPlugin::resultWithNubmer(*NSNumber::numberWithLongLong(n));
  }
  return ZPPlugin::resultWithNull();
}
}  // namespace

ZPSyncResult ZPUI::JSWindow_Sync___callNativeModuleSync(const json& args) {
  if (!args.is_array() || args.size() < 2) return resultWithNull();
  // Both values are filled on the main thread and used after the block has finished; the module
  // call itself is then made on the calling thread.
  std::optional<std::string> instanceId;
  json payload;
  // Windows belong to the main thread.
  QLRCore::syncRunInMainThread([&] {
    auto target = nativePageTarget(args);
    instanceId = target ? target->weexInstanceId() : std::nullopt;
    // A target without an instance id leaves instanceId empty, which ends the call with null
    // below.
    if (!instanceId) return;
    auto self = JSFrameContext();
    // originId is the caller's name, or empty text when there is no caller or name, so the key is
    // present with a string in either case.
    payload = {{"targetId", *instanceId},
               {"data", param(args, 0)},
               {"originId", self && self->viewName() ? *self->viewName() : std::string()}};
  });
  if (!instanceId) return resultWithNull();
  return moduleResultText(QLRCore::callNativeModuleSyncWithPayload(payload, *instanceId));
}

// Each name is the text by which its method is called, so renaming a method in C++ alone leaves
// callers unaffected, while changing the text does not.
void registerZPUIServiceActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  builder.method("JSWindow_getMetrics:", &S::JSWindow_getMetrics);
  builder.method("JSWindow_checkRenderedContent:", &S::JSWindow_checkRenderedContent);
  builder.method("JSWindow_setFavoriteOptions:", &S::JSWindow_setFavoriteOptions);
  builder.method("JSWindow_setShareOptions:", &S::JSWindow_setShareOptions);
  builder.method("JSWindow_getFavoriteOptions:", &S::JSWindow_getFavoriteOptions);
  builder.method("JSWindow_getShareOptions:", &S::JSWindow_getShareOptions);
  builder.method("JSWindow_setCssText:", &S::JSWindow_setCssText);
  builder.method("JSWindow_setCssFile:", &S::JSWindow_setCssFile);
  builder.method("JSWindow_appendPreloadJsFile:", &S::JSWindow_appendPreloadJsFile);
  builder.method("JSWindow_setPreloadJsFile:", &S::JSWindow_setPreloadJsFile);
  builder.method("JSWindow_setSoftinputTemporary:", &S::JSWindow_setSoftinputTemporary);
  builder.method("JSWindow_postMessageToZeliNView:", &S::JSWindow_postMessageToZeliNView);
  builder.method("JSWindow_Sync_getSafeAreaInsets:", &S::JSWindow_Sync_getSafeAreaInsets);
  builder.method("JSWindow_Sync_isFullScreen:", &S::JSWindow_Sync_isFullScreen);
  builder.method("JSWindow_Sync_needTouchEvent:", &S::JSWindow_Sync_needTouchEvent);
  builder.method("JSWindow_Sync___callNativeModuleSync:", &S::JSWindow_Sync___callNativeModuleSync);
}
