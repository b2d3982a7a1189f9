/*
 * Carries out the page's calls that create, show, hide, close and restyle windows. The arguments
 * are a JSON array whose slot 0 names the window and whose slot 1 holds the parameters, read
 * through slot and param. The methods find the target frame and hand the change to the app window,
 * to the frame or to its web engine. Showing passes this object and the callback id along, so that
 * the end of the animation can be answered. Hiding and closing share one path and carry no
 * callback.
 */
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/H5WebviewStyleDiff.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/H5CoreWebviewCreateOptins.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/ui/UIView.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

// ---- window life cycle -------------------------------------------------------------------

void ZPUI::JSWindow_NWindow(const json& args) {
  auto core = QLRCore::Instance();
  // In run mode 1 a page's call creates nothing. The check sits only in this overload, so a native
  // caller of the two-argument one still gets its window.
  if (core && core->runMode() == 1) return;
  JSWindow_NWindow(args, true);
}

std::shared_ptr<QLRCoreAppFrame> ZPUI::JSWindow_NWindow(const json& args, bool withImmediatelyLoad) {
  auto app = appContext();
  if (!app || !args.is_array() || args.size() < 2 || !slot(args, 0).is_string()) return nullptr;
  const auto url = P::stringValueOrNone(param(args, 0));
  const json& styles = param(args, 1);
  const auto callbackId = P::stringValueOrNone(param(args, 2));
  auto baseUrl = P::stringValueOrNone(param(args, 3));
  if (baseUrl) baseUrl = JLPathUtil::getUpOneLevelUrl(*baseUrl);
  json extras;
  // Without a fifth parameter that is an object, extras stays null and is stored as such. The
  // g_qlr_string_id key is removed so that the page's extras cannot carry it into the user data.
  if (slot(args, 1).is_array() && slot(args, 1).size() >= 5 && param(args, 4).is_object()) {
    extras = param(args, 4);
    extras.erase(g_qlr_string_id);
  }
  H5CoreWebviewCreateOptins options;
  options.baseUrl = baseUrl;
  options.UUID = slot(args, 0).get<std::string>();
  options.styels = styles.is_object() ? styles : json::object();
  auto self = JSFrameContext();
  if (self) options.openedWebviewId = self->frameID();
  options.immediatelyLoad = withImmediatelyLoad;
  auto window = app->createWebview(url, options);
  if (!window) return nullptr;
  window->setUserData(extras);
  if (self) {
    // The callback id is kept on the new window under its creator's id. Without a new one the
    // entry is erased, so no earlier id from the same creator stays in use.
    if (callbackId) window->callBackHash()[self->frameID()] = *callbackId;
    else window->callBackHash().erase(self->frameID());
  }
  return window;
}

void ZPUI::JSWindow_show(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || frame->belongTo() == 4) return;
  auto view = frame->view();
  // A window whose belongTo is 0 loses its place here, so it cannot take the branch for visible
  // windows below and goes through the animated one.
  if (view->superview() && frame->belongTo() == 0) view->removeFromSuperview();

  std::string anitype;
  double duration = kDefaultShowDuration;
  std::optional<std::string> name, callbackId;
  const auto& params = slot(args, 1);
  if (params.is_array()) {
    anitype = P::getStringValue(param(args, 0), "");
    const auto& ms = param(args, 1);
    // Numbers and texts are milliseconds: 250 and "250" both give 0.25 seconds. Anything else uses
    // the window's own duration; kDefaultShowDuration remains only when slot 1 is no array.
    duration = P::isNumber(ms) || ms.is_string() ? secondsFrom(floatValueOf(ms)) : frame->duration();
    name = P::stringValueOrNone(param(args, 2));
    if (params.size() >= 4) callbackId = P::stringValueOrNone(param(args, 3));
    // Attached before the window is shown so that it moves along with it; true also unhides the
    // capture view.
    attachCaptureView(frame, param(args, 4), true);
  }
  auto assign = window->getFrameByName(name);
  auto self = selfAs<ZPUI>();
  const std::string context = callbackId.value_or("");
  // A window already visible is put in again without animation. No animation will report its end,
  // so the end is reported here, unless delayShowFrame has taken the window over.
  if (view->superview() && !view->isHidden()) {
    view->removeFromSuperview();
    window->showFrame(frame);
    if (!window->delayShowFrame(frame)) animationDidEnd(frame, true, context);
  } else {
    view->removeFromSuperview();
    view->setHidden(false);
    // The callback id travels as the context and comes back to this object when the animation
    // ends. An empty context means that nobody is waiting.
    window->showFrame(frame, anitype, duration, assign, nullptr, self, context);
  }
  view->setNeedsDisplay();
}

void ZPUI::JSWindow_showBehind(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  const auto behindId = P::stringValueOrNone(param(args, 1));
  if (!window || !frame || !behindId) return;
  if (frame->view()->superview()) window->removeFrameFromParent(frame);
  // No animation, duration or delegate: the window simply appears behind the other one, and the
  // page gets no answer.
  window->showFrame(frame, kNone, 0, nullptr, window->getFrameByIDWithOutClosing(*behindId), nullptr, "");
}

namespace {
struct HideParams {
  std::string anitype;
  double duration;
  nlohmann::json extras;
};
// Hide and close take exactly two slots; the duration is a number of milliseconds only.
std::optional<HideParams> hideParams(const json& args, const QLRCoreAppFrame& frame) {
  if (!args.is_array() || args.size() != 2) return std::nullopt;
  // Starts from the window's own duration in seconds. A number replaces it, 100 giving 0.1, while
  // the text "100" leaves it as it is, unlike in show.
  HideParams out{"", frame.duration(), nullptr};
  if (slot(args, 1).is_array()) {
    out.anitype = P::getStringValue(param(args, 0), "");
    if (P::isNumber(param(args, 1))) out.duration = secondsFrom(floatValueOf(param(args, 1)));
    out.extras = param(args, 2);
  }
  return out;
}
}  // namespace

void ZPUI::JSWindow_hide(const json& args) { hideOrClose(args, false); }

void ZPUI::JSWindow_close(const json& args) { hideOrClose(args, true); }

void ZPUI::hideOrClose(const json& args, bool close) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || frame->belongTo() == 4) return;
  auto hide = hideParams(args, *frame);
  if (!hide) return;
  attachCaptureView(frame, hide->extras, false);
  if (!close) return window->hideFrame(frame, hide->anitype, hide->duration);
  // Only closing stops the layout, in the frame and its web engine and before the animation
  // starts. A hidden window can be shown again and must still be able to lay itself out.
  frame->setPreventLayout(true);
  frame->webEngine().setPreventLayout(true);
  window->closeFrame(frame, hide->anitype, hide->duration);
}

void ZPUI::JSWindow_setVisible(const json& args) {
  auto window = appWindow();
  if (!window) return;
  window->setFrame(targetWindow(args), P::getBoolValue(param(args, 0), false));
}

void ZPUI::JSWindow_setContentVisible(const json& args) {
  auto frame = targetWindow(args);
  const auto& visible = param(args, 0);
  if (!frame || !P::isNumber(visible)) return;
  // Hides the web view inside the window and not the window's view, so the window keeps its place
  // in the stack.
  frame->webEngine().webview()->setHidden(!P::getBoolValue(visible, true));
}

void ZPUI::JSWindow_setOption(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame) return;
  json styles = json::object();
  bool layoutChanged = false;
  if (param(args, 0).is_object()) {
    styles = param(args, 0);
    // The comparison needs the old options, so it has to run before setOptions replaces them.
    layoutChanged = H5WebviewStyleDiff::diffWithOldSytles(styles, frame->options()).hasLayoutChange();
    frame->setOptions(styles);
  }
  // A child window is placed by its parent, so the content view's bounds further down are not used
  // for it. They apply only if the parent can no longer be found.
  if (frame->parent()) {
    if (auto parent = window->getFrameByIDWithOutClosing(*frame->parent())) {
      parent->setNViewSuperView(frame, styles.contains("position") || styles.contains("dock"));
      if (layoutChanged) parent->layoutChildren();
      return;
    }
  }
  static const char* const kPlaceKeys[] = {"background", "bottom", "height", "left", "margin",
                                           "opacity", "right", "top", "width"};
  // One key is enough, because a single placement covers all styles: top, left and height together
  // still cause one call. Styles without these keys are stored but move nothing.
  for (const char* key : kPlaceKeys) {
    if (!styles.contains(key)) continue;
    frame->NWindowShowSetOptionAnimationDestLayoutRect(window->contentView()->bounds());
    return;
  }
}


void registerZPUIWindowActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  // The cast picks the one-argument overload; without it the method's address would be ambiguous.
  builder.method("JSWindow_NWindow:", static_cast<void (S::*)(const json&)>(&S::JSWindow_NWindow));
  builder.method("JSWindow_show:", &S::JSWindow_show);
  builder.method("JSWindow_showBehind:", &S::JSWindow_showBehind);
  builder.method("JSWindow_hide:", &S::JSWindow_hide);
  builder.method("JSWindow_close:", &S::JSWindow_close);
  builder.method("JSWindow_setVisible:", &S::JSWindow_setVisible);
  builder.method("JSWindow_setContentVisible:", &S::JSWindow_setContentVisible);
  builder.method("JSWindow_setOption:", &S::JSWindow_setOption);
}
