// Native views in windows: views made from the feature list's view types, placed into and
// taken out of windows, looked up; window groups appended; drags and window animations.
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/core/base/QLRNViewStringConstants.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/ui/UIView.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

namespace {
constexpr const char* kTarget = "target";
constexpr const char* kViewTypesFeature = "UI";
constexpr const char* kGroupKind = "WebviewGroup";

// The array test comes first because size() also counts the members of an object: {"a":1,"b":2}
// has size 2 and would otherwise pass.
bool hasTwoSlots(const json& args) { return args.is_array() && args.size() >= 2; }
}  // namespace

// Turns a view type into a class name by reading the type's entry in the extends table of the "UI"
// feature. Without an app, the feature or a text entry it gives no value, and JSWindow_createView
// then makes nothing.
std::optional<std::string> ZPUI::getViewInstance(const json& type) const {
  auto app = appContext();
  if (!app || !type.is_string() || type.get<std::string>().empty()) return std::nullopt;
  auto info = app->getPuginInfo(kViewTypesFeature);
  if (!info) return std::nullopt;
  const json extends = info->extends;
  return P::stringValueOrNone(P::member(extends, type.get<std::string>()));
}

// ---- making and placing views ------------------------------------------------------------

void ZPUI::JSWindow_createView(const json& args) {
  // Nothing is stored until the class name, the object and the view id have all been checked, so a
  // refused call leaves m_pWindowAppendView as it was.
  if (!hasTwoSlots(args)) return;
  const auto type = P::stringValueOrNone(param(args, 0));
  const auto className = getViewInstance(param(args, 0));
  const auto viewId = P::stringValueOrNone(param(args, 1));
  if (!className) return;
  // An object of any other class is dropped at once, told nothing; so is a view without a text id.
  auto view = std::dynamic_pointer_cast<QLRNView>(ClassTable::shared().create(*className));
  if (!view || !viewId) return;
  const bool hasOptions = param(args, 2).is_object();
  // A third parameter that is not an object counts as no options: the view is initialised with
  // JSON null and gets no name below.
  view->initWithOptions(hasOptions ? param(args, 2) : json());
  view->setJSContext(selfAs<ZPPlugin>());
  // JSWindow_append and JSWindow_findViewById find the view through this map, which shares
  // ownership and so keeps it alive before it sits in a window. A second view with the same id
  // replaces the entry.
  m_pWindowAppendView[*viewId] = view;
  if (hasOptions) view->setViewName(P::stringValueOrNone(P::member(param(args, 2), g_qlr_string_id)));
  view->setViewUUID(viewId);
  view->setJsCallbackId(P::stringValueOrNone(param(args, 3)));
  view->setIdentity(type);
}

// Tries three kinds of child in a fixed order: a window group, a view kept by JSWindow_createView,
// then a window. If an id fits both of the last two, the created view is taken.
void ZPUI::JSWindow_append(const json& args) {
  auto window = appWindow();
  if (!window || !hasTwoSlots(args)) return;
  const auto childId = P::stringValueOrNone(param(args, 1));
  // A group skips targetWindow: both ids go to the app window, the parent's from slot 0. The
  // return stands outside the id test, so a group call lacking an id is not tried as a plain view.
  if (param(args, 0) == kGroupKind) {
    const auto parentId = P::stringValueOrNone(slot(args, 0));
    if (childId && parentId) window->appendWebviewGroup(*childId, *parentId);
    return;
  }
  auto parent = targetWindow(args);
  if (!parent || !childId) return;
  auto entry = m_pWindowAppendView.find(*childId);
  // An entry that is not a UIView gives null here, and the id is then looked up among the windows.
  auto view = entry == m_pWindowAppendView.end() ? nullptr : std::dynamic_pointer_cast<UIView>(entry->second);
  if (view) {
    if (view->superview()) return;  // only a window is taken from where it sits
    parent->appendNView(view, *childId);
    // Whether appendNView placed the view is read from its superview, so layout is requested only
    // after a real change.
    if (view->superview()) parent->view()->setNeedsLayout();
    return;
  }
  auto child = window->getFrameByIDWithOutClosing(*childId);
  // A window cannot hold itself or a window it holds: it would leave the screen and sit nowhere.
  if (!child || parent->view()->isDescendantOfView(child->view().get())) return;
  // A window with a superview but no parent is detached and then placed. One that already has a
  // parent stays there, and the call does nothing.
  if (child->view()->superview()) {
    if (child->parent()) return;
    window->removeFrameFromParent(child);
  }
  parent->appendNView(child, *childId);
  if (child->view()->superview()) parent->view()->setNeedsLayout();
}

// Searches the app window first and asks the plugin named by parameter 0 only if that fails.
// Unlike JSWindow_append, it moves a view that already sits somewhere.
void ZPUI::JSWindow_appendNativeView(const json& args) {
  auto window = appWindow();
  auto app = appContext();
  if (!window || !app || !hasTwoSlots(args)) return;
  const auto viewId = P::stringValueOrNone(param(args, 1));
  auto frame = targetWindow(args);
  if (!viewId || !frame) return;
  std::shared_ptr<UIView> view = window->getNativeViewById(*viewId);
  if (!view) {
    const auto feature = P::stringValueOrNone(param(args, 0));
    auto owner = feature ? app->pluginFor(JSFrameContext(), *feature) : nullptr;
    if (!owner) return;
    auto found = sendMessage<std::shared_ptr<UIView>, const std::string&>(*owner, "__getNativeViewById:", *viewId);
    if (!found || !*found) return;
    view = *found;
  }
  // Detaching first also gives the test after appendNView its meaning: a superview found there
  // comes from the new placement, not the old one.
  if (view->superview()) view->removeFromSuperview();
  frame->appendNView(view, *viewId);
  if (view->superview()) frame->view()->setNeedsLayout();
}

void ZPUI::JSWindow_remove(const json& args) {
  auto frame = targetWindow(args);
  const auto viewId = P::stringValueOrNone(param(args, 0));
  if (frame && viewId && frame->removedNViewById(*viewId)) frame->layoutApplyOptions();
}

// Reads the id from parameter 1, where JSWindow_appendNativeView has it too; JSWindow_remove takes
// it from parameter 0.
void ZPUI::JSWindow_removeNativeView(const json& args) {
  auto frame = targetWindow(args);
  const auto viewId = P::stringValueOrNone(param(args, 1));
  if (frame && viewId && frame->removedNViewById(*viewId)) frame->layoutApplyOptions();
}

void ZPUI::JSWindow_removeFromParent(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || !frame->parent()) return;
  if (auto parent = window->getFrameByIDWithOutClosing(*frame->parent())) parent->removedNView(frame);
}

void ZPUI::JSWindow_updateSubNViews(const json& args) {
  if (auto frame = targetWindow(args)) frame->updateSubNViews(param(args, 0));
}

// ---- lookups --------------------------------------------------------------------------------

ZPSyncResult ZPUI::JSWindow_findViewById(const json& args) {
  const auto viewId = P::stringValueOrNone(param(args, 0));
  if (!hasTwoSlots(args) || !viewId) return std::nullopt;
  json found = json::object();
  auto entry = m_pWindowAppendView.find(*viewId);
  // Created views are searched before windows. A created view without a script context ends the
  // search with no result, even if a window has the same id.
  if (auto view = entry == m_pWindowAppendView.end() ? nullptr : std::dynamic_pointer_cast<QLRNView>(entry->second)) {
    if (!view->JSContext()) return std::nullopt;
    if (view->identity()) found["identity"] = *view->identity();
    if (view->viewUUID()) found["uuid"] = *view->viewUUID();
    if (!view->options().is_null()) found["option"] = view->options();
  } else if (auto window = appWindow() ? appWindow()->getFrameByIDWithOutClosing(*viewId) : nullptr) {
    found["uuid"] = window->viewUUID();
    found["option"] = window->options();
  } else {
    return std::nullopt;
  }
  return resultWithJSON(found);
}

ZPSyncResult ZPUI::JSWindow_Sync_getSubNViews(const json& args) {
  // Views of other classes are skipped, and without a target window the array stays empty.
  json records = json::array();
  if (auto frame = targetWindow(args))
    for (const auto& view : frame->allSubNViews())
      if (auto native = std::dynamic_pointer_cast<ZPNativeView>(view))
        records.push_back(warp(native->viewUUID(), native->viewName(), json()));
  return resultWithArray(records);
}

// ---- drags and window animations ---------------------------------------------------------------

void ZPUI::JSWindow_drag(const json& args) {
  auto window = appWindow();
  if (!window || !targetWindow(args)) return;
  window->dragWebview(slot(args, 0), param(args, 0), param(args, 1), param(args, 2), param(args, 3));
}

void ZPUI::JSWindow_startAnimation(const json& args) {
  auto window = appWindow();
  if (!window) return;
  // A missing callback id becomes empty text, which webViewAnimationDidEnd takes as nobody to
  // answer.
  window->animationWithWebview(param(args, 0), param(args, 1), selfAs<ZPUI>(), P::stringValueOrNone(param(args, 3)).value_or(""));
}

void ZPUI::drag_view(const std::shared_ptr<NSObject>& view, int64_t doAction) {
  if (auto frame = std::dynamic_pointer_cast<QLRCoreAppFrame>(view)) {
    auto window = appWindow();
    if (!window) return;
    switch (doAction) {
      case 2:
        // The view is made visible and detached before showFrame, which therefore does not start
        // from its old place.
        frame->view()->setHidden(false);
        frame->view()->removeFromSuperview();
        window->showFrame(frame);
        break;
      case 3: window->hideFrame(frame, "", 0); break;
      case 4: window->closeFrame(frame, "", 0); break;
      default: break;
    }
    return;
  }
  // This method is registered under the same name that is sent here, so without the comparison
  // with this the message would come back and recurse endlessly.
  if (view && view.get() != static_cast<NSObject*>(this))
    sendMessage<void, const std::shared_ptr<NSObject>&, int64_t>(*view, "drag_view:doAction:", view, doAction);
}

void ZPUI::webViewAnimationDidEnd(const std::optional<std::string>& webviewId, const std::optional<std::string>& viewUUID,
                                  bool, const std::string& context) {
  if (context.empty()) return;
  // The doubled braces after kTarget build a nested object; a single pair would build an array of
  // two strings. The bool argument is not consulted, so the page gets a success answer either way.
  toSucessCallback(context, json{{g_qlr_string_id, webviewId.value_or("")}, {kTarget, {{g_qlr_string_uuid, viewUUID.value_or("")}}}},
                   true);
}

// The names are matched as text: "drag_view:doAction:" must stay equal to the string sent in
// drag_view.
void registerZPUINativeViewActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  builder.method("JSWindow_createView:", &S::JSWindow_createView)
      .method("JSWindow_append:", &S::JSWindow_append)
      .method("JSWindow_appendNativeView:", &S::JSWindow_appendNativeView)
      .method("JSWindow_remove:", &S::JSWindow_remove)
      .method("JSWindow_removeNativeView:", &S::JSWindow_removeNativeView)
      .method("JSWindow_removeFromParent:", &S::JSWindow_removeFromParent)
      .method("JSWindow_updateSubNViews:", &S::JSWindow_updateSubNViews)
      .method("JSWindow_findViewById:", &S::JSWindow_findViewById)
      .method("JSWindow_Sync_getSubNViews:", &S::JSWindow_Sync_getSubNViews)
      .method("JSWindow_drag:", &S::JSWindow_drag)
      .method("JSWindow_startAnimation:", &S::JSWindow_startAnimation)
      .method("drag_view:doAction:", &S::drag_view);
}
