// Toasts: the page's message and options turned into the core's toast.
#include "plugins/core/ui/ZPNativeUI.h"

#include "platform/core/widgets/H5XUIToast.h"
#include "platform/core/widgets/H5XUIToastWindow.h"
#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/base/JLParse.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/ZPNativeUIParams.h"

using namespace native_ui;

namespace {
// Seconds on screen for "duration": "long". Any other value leaves the toast's own time in place.
constexpr double kLongToast = 3.5;
}  // namespace

// Prefers the key window and falls back to the app window's content view. Null when there is
// neither, so callers have to check.
std::shared_ptr<UIView> ZPNativeUI::overlayParent() const {
  if (auto key = UIApplication::sharedApplication()->keyWindow()) return key;
  auto app = appContext();
  return app ? app->appWindow().contentView() : nullptr;
}

// Slot 1: [message, options]. Options: "type" ("richtext"), "richTextStyle", "icon",
// "iconWidth" / "iconHeight" (lengths), "style" ("block" / "inline"), "duration" ("long"),
// "align" ("left" / "right"), "verticalAlign" ("top" / "center"), "background" (CSS colour).
void ZPNativeUI::toast(const ZPMethod& command) {
  const auto& params = command.getArgumentAtIndex(1);
  const auto message = textAt(params, 0);
  const json& optionSlot = Helper::at(params, 1);
  // Anything but an object becomes an empty one, so each lookup below finds nothing and takes its
  // default.
  const json options = optionSlot.is_object() ? optionSlot : json::object();
  const bool rich = equalsIgnoringCase(Helper::getStringValueInDict(options, g_qlr_string_type, ""), "richtext");
  auto parent = overlayParent();
  // Without a parent there is nowhere to draw. Returning here leaves curToast_ on the previous
  // toast.
  if (!parent) return;
  auto frame = JSFrameContext();
  auto app = appContext();
  const std::string baseURL = frame ? frame->baseURL() : std::string();

  // Systems before 8 show toasts in a window of their own, sized by the app window.
  const bool ownWindow = JLDeviceOSInfo::systemVersion() < 3;
  std::shared_ptr<H5XUIToast> toast;
  if (ownWindow) toast = H5XUIToastWindow::initWithSuperView(app ? app->appWindow().contentView() : parent, rich);
  else toast = H5XUIToast::initWithSuperView(parent, rich);

  toast->setBaseURL(baseURL);
  if (rich) toast->setRichTextStyle(Helper::member(options, "richTextStyle"));
  toast->setJsContextWebviewId(command.htmlID);
  // A missing message, or one that is not a text, gives an empty label; the toast is still shown,
  // for instance with its icon alone.
  toast->setLabelText(message.value_or(""));
  // A width or height that is absent or can't be parsed counts as 0.
  toast->setImageSize({JL_Parse_GetMeasurement(Helper::member(options, "iconWidth"), 0).value_or(0),
                       JL_Parse_GetMeasurement(Helper::member(options, "iconHeight"), 0).value_or(0)});
  // The app is needed as well as the icon, because the page's path is resolved against it and the
  // frame's base URL. A path that can't be resolved leaves the toast without an icon.
  if (auto icon = textIn(options, g_qlr_string_icon); icon && app) {
    if (auto path = JLPathUtil::h5Path2ReadablePath(*icon, baseURL, *app)) toast->setIconImage(UIImage::imageWithContentsOfFile(*path));
  }
  // "block" is both the fallback and the layout the toast starts with, so only "inline" changes
  // anything.
  if (equalsIgnoringCase(Helper::getStringValueInDict(options, g_qlr_string_style, "block"), "inline"))
    toast->setLayoutMode(H5XUIToast::kLayoutInline);
  if (auto duration = textIn(options, g_qlr_string_duration); duration && equalsIgnoringCase(*duration, g_qlr_string_long))
    toast->setAutoHideTime(kLongToast);
  // false stands for left and true for right. Other texts match neither test and keep the toast's
  // default.
  if (auto align = textIn(options, "align")) {
    if (equalsIgnoringCase(*align, g_qlr_string_left)) toast->setAlignment(false);
    if (equalsIgnoringCase(*align, g_qlr_string_right)) toast->setAlignment(true);
  }
  // Only "top" and "center" are matched; "bottom" or any other text leaves the toast where it
  // would appear by itself.
  if (auto align = textIn(options, "verticalAlign")) {
    if (equalsIgnoringCase(*align, g_qlr_string_top)) toast->setVerticalAlignment(H5XUIToast::kTop);
    if (equalsIgnoringCase(*align, g_qlr_string_center)) toast->setVerticalAlignment(H5XUIToast::kCenter);
  }
  // A colour that can't be parsed is ignored and the toast keeps its own background.
  if (auto background = textIn(options, g_qlr_string_background))
    if (auto color = UIColor::colorWithCSS(*background)) toast->setBkColor(*color);

  // The toast must be in the view tree before show. The kind with its own window is not added to
  // the parent.
  if (!ownWindow) parent->addSubview(toast);
  toast->show(true);
  // Held weakly, so the record does not keep a finished toast alive. A newer toast replaces the
  // older one here, and closeToast acts on the latest.
  curToast_ = toast;
}

// Does nothing when no toast was shown or the last one has already been released.
void ZPNativeUI::closeToast(const ZPMethod&) {
  if (auto toast = curToast_.lock()) toast->hide(false);
}

void registerZPNativeUIToastActions(ClassBuilder<ZPNativeUI>& builder) {
  // Each name is the page's action with a colon added: the action "toast" is registered as
  // "toast:".
  builder.method("toast:", &ZPNativeUI::toast).method("closeToast:", &ZPNativeUI::closeToast);
}
