#pragma once
// The window feature ("UI", "NWindow", "WebviewGroup"): pages create web-view windows (the
// core's frames), show, hide and close them with animations, ask about them, load content
// into them and run script in them. One object per page. Asynchronous actions and the
// animation delegate run on the main thread; synchronous actions may come from any thread
// (evalJSSync must not come on the main thread to wait).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/QLRCoreAnimationDelegate.h"
#include "platform/core/engine/QLRCoreKeyEventDelegate.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIGeometry.h"

class ClassTable;
class QLRCoreAppFrame;
class QLRCoreAppWindow;
class UIView;
struct NSNotification;

class ZPUI : public ZPPlugin, public QLRCoreAnimationDelegate, public QLRCoreKeyEventHandler {
 public:
  ~ZPUI() override;

  // ---- entry points ----
  bool execMethod(const ZPMethod& command);
  ZPSyncResult syncExecMethod(const ZPMethod& command);
  ZPSyncResult NViewsyncExecMethod(const ZPMethod& command);

  // The window record {"uuid", "id", "extras"}.
  static nlohmann::json warp(const std::string& uuid, const std::optional<std::string>& name,
                             const nlohmann::json& param);

  // ---- window life cycle ----
  void JSWindow_NWindow(const nlohmann::json& args);
  std::shared_ptr<QLRCoreAppFrame> JSWindow_NWindow(const nlohmann::json& args, bool withImmediatelyLoad);
  void JSWindow_show(const nlohmann::json& args);
  void JSWindow_showBehind(const nlohmann::json& args);
  void JSWindow_hide(const nlohmann::json& args);
  void JSWindow_close(const nlohmann::json& args);
  void JSWindow_setVisible(const nlohmann::json& args);
  void JSWindow_setContentVisible(const nlohmann::json& args);
  void JSWindow_setOption(const nlohmann::json& args);

  // ---- loading and script ----
  void JSWindow_load(const nlohmann::json& args);
  void JSWindow_evalJS(const nlohmann::json& args);
  void JSWindow_loadData(const nlohmann::json& args);
  void JSWindow_clear(const nlohmann::json& args);
  void JSWindow_reload(const nlohmann::json& args);
  void JSWindow_stop(const nlohmann::json& args);
  void JSWindow_back(const nlohmann::json& args);
  void JSWindow_forward(const nlohmann::json& args);
  void JSWindow_canBack(const nlohmann::json& args);
  void JSWindow_canForward(const nlohmann::json& args);
  void JSWindow_test(const nlohmann::json& args);

  // ---- synchronous queries ----
  ZPSyncResult JSWindow_Sync_enumWindow(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getTopWebview(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getLaunchWebview(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getSecondWebview(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getDisplayWebview(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_currentWebview(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getSelfWindow(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_findWindowByName(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_opener(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_opened(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_parent(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_children(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getOption(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getUrl(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getTitle(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_isVisible(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_evalJSSync(const nlohmann::json& args);

  // ---- QLRCoreAnimationDelegate ----
  void animationDidEnd(const std::shared_ptr<QLRCoreAppFrame>& frame, bool finished,
                       const std::string& context) override;

  // ---- title bar, pull-to-refresh, bounce and window groups (ZPUITitleBar.cpp, ZPUIGroups.cpp) ----
  void JSWindow_setTitleNViewSearchInputFocus(const nlohmann::json& args);
  void JSWindow_setTitleNViewSearchInputText(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getTitleNViewSearchInputText(const nlohmann::json& args);
  void JSWindow_setTitleNViewButtonStyle(const nlohmann::json& args);
  void JSWindow_setTitleNViewButtonBadge(const nlohmann::json& args);
  void JSWindow_removeTitleNViewButtonBadge(const nlohmann::json& args);
  void JSWindow_showTitleNViewButtonRedDot(const nlohmann::json& args);
  void JSWindow_hideTitleNViewButtonRedDot(const nlohmann::json& args);
  // The button step: 1 badge, 2 remove badge, 3 show red dot, 4 hide red dot, 5 style.
  void titleNViewButtonCom(const nlohmann::json& args, int64_t str);
  void JSWindow_setPullToRefresh(const nlohmann::json& args);
  void JSWindow_beginPullToRefresh(const nlohmann::json& args);
  void JSWindow_endPullToRefresh(const nlohmann::json& args);
  // A window's refresh header was released: its page's latest refresh callback is answered, kept.
  void JSWindowRefreshEnd(const std::shared_ptr<QLRCoreAppFrame>& frame);
  void JSWindow_setBounce(const nlohmann::json& args);
  void JSWindow_resetBounce(const nlohmann::json& args);
  void JSWindow_createGroup(const nlohmann::json& args);
  void JSWindow_setSelectIndex(const nlohmann::json& args);

  // ---- native views in windows, drags and window animations (ZPUINativeViews.cpp) ----
  void JSWindow_createView(const nlohmann::json& args);
  void JSWindow_append(const nlohmann::json& args);
  void JSWindow_appendNativeView(const nlohmann::json& args);
  void JSWindow_remove(const nlohmann::json& args);
  void JSWindow_removeNativeView(const nlohmann::json& args);
  void JSWindow_removeFromParent(const nlohmann::json& args);
  void JSWindow_updateSubNViews(const nlohmann::json& args);
  ZPSyncResult JSWindow_findViewById(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getSubNViews(const nlohmann::json& args);
  // The class name the feature list's "UI" `extends` names for a view type, or none.
  std::optional<std::string> getViewInstance(const nlohmann::json& type) const;
  void JSWindow_drag(const nlohmann::json& args);
  void JSWindow_startAnimation(const nlohmann::json& args);
  // The core's drag steps on a window: 2 show, 3 hide, 4 close; other views get the call.
  void drag_view(const std::shared_ptr<NSObject>& view, int64_t doAction);
  void webViewAnimationDidEnd(const std::optional<std::string>& webviewId, const std::optional<std::string>& viewUUID,
                              bool finished, const std::string& context) override;

  // ---- page events and listeners (ZPUIEvents.cpp) ----
  void JSWindow_addEventListener(const nlohmann::json& args);
  void JSWindow_removeEventLisenter(const nlohmann::json& args);
  void JSWindow_setcallbackid(const nlohmann::json& args);
  void JSWindow_overrideUrlLoading(const nlohmann::json& args);
  void JSWindow_overrideResourceRequest(const nlohmann::json& args);
  // The core's notifications, one handler per page event ("handleWebviewEvent_%@:").
  void handleWebviewEvent_close(const NSNotification& notification);
  void handleWebviewEvent_loaded(const NSNotification& notification);
  void handleWebviewEvent_titleUpdate(const NSNotification& notification);
  void handleWebviewEvent_loading(const NSNotification& notification);
  void handleWebviewEvent_failed(const NSNotification& notification);
  void handleWebviewEvent_show(const NSNotification& notification);
  void handleWebviewEvent_hide(const NSNotification& notification);
  void handleWebviewEvent_popGesture(const NSNotification& notification);
  void handleWebviewEvent_maskClick(const NSNotification& notification);
  void handleWebviewEvent_recovery(const NSNotification& notification);
  void handleWebviewEvent_slideBounce(const NSNotification& notification);
  void handleWebviewEvent_selectchanged(const NSNotification& notification);
  void handleWebviewEvent_rendered(const NSNotification& notification);
  void handleWebviewEvent_resize(const NSNotification& notification);
  void handleWebviewEvent_rendering(const NSNotification& notification);
  void handleWebviewEvent_progressChanged(const NSNotification& notification);
  void handleWebviewEvent_pullToRefresh(const NSNotification& notification);
  void handleWebviewEvent_titleNViewSearchInputChanged(const NSNotification& notification);
  void handleWebviewEvent_titleNViewSearchInputConfirmed(const NSNotification& notification);
  void handleWebviewEvent_titleNViewSearchInputClicked(const NSNotification& notification);
  void handleWebviewEvent_titleNViewSearchInputFocusChanged(const NSNotification& notification);
  void handleOverrideUrlLoading(const NSNotification& notification);
  // Sends {"evt", "args"} for every listener entry naming the raising window (the object);
  // `args` builds the payload anew for each delivery.
  using EventArgs = std::function<std::optional<nlohmann::json>()>;
  void handleNotification(const NSNotification& notification, const std::string& useEventName, const EventArgs& args);
  void titleNViewSearchInputClickedAndChangedAndConfirmed(const NSNotification& notification,
                                                          const std::string& eventName);
  // The back key (QLRCoreKeyEventHandler), asked by the page window's keyEventDelegate.
  bool canHandleKeyEvent(const std::string& keyEventName) override;
  bool handleKeyEvent(int64_t keyType, const nlohmann::json& args) override;
  void handleWebviewLoaded() override;
  void addKeyJsListenerCount(const std::string& keyEventName);
  void removeKeyJsListenerCount(const std::string& keyEventName);
  void resetJsListenerCount(const std::string& keyEventName);
  bool addJsBackKeyHandleAfterLoad() const { return addJsBackKeyHandleAfterLoad_; }
  void setAddJsBackKeyHandleAfterLoad(bool value) { addJsBackKeyHandleAfterLoad_ = value; }
  // The page events: name -> the core's notifications that raise it (fixed, 21 rows).
  static const std::map<std::string, std::vector<std::string>>& eventTable();
  // The key events pages listen for: the back key.
  static const std::vector<std::string>& keyEventList();

  // ---- safe area, metrics and per-window services (ZPUIServices.cpp) ----
  void JSWindow_getMetrics(const nlohmann::json& args);
  void JSWindow_checkRenderedContent(const nlohmann::json& args);
  void JSWindow_setFavoriteOptions(const nlohmann::json& args);
  void JSWindow_setShareOptions(const nlohmann::json& args);
  ZPSyncResult JSWindow_getFavoriteOptions(const nlohmann::json& args);
  ZPSyncResult JSWindow_getShareOptions(const nlohmann::json& args);
  void JSWindow_setCssText(const nlohmann::json& args);
  void JSWindow_setCssFile(const nlohmann::json& args);
  void JSWindow_appendPreloadJsFile(const nlohmann::json& args);
  void JSWindow_setPreloadJsFile(const nlohmann::json& args);
  void JSWindow_setSoftinputTemporary(const nlohmann::json& args);
  void JSWindow_postMessageToZeliNView(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_getSafeAreaInsets(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_isFullScreen(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync_needTouchEvent(const nlohmann::json& args);
  ZPSyncResult JSWindow_Sync___callNativeModuleSync(const nlohmann::json& args);
  // The insets by which the rectangle `w`, in the coordinates of the view `p`, reaches
  // outside the screen less the device insets; all zero without a view. Main thread only.
  static UIEdgeInsets getDeviceInsets(const UIEdgeInsets& deviceInsets, UIView* p, const CGRect& w);

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // How long evalJSSync waits for the page, in seconds of the clock.
  static constexpr double kEvalJSSyncTimeout = 20;

 private:
  QLRCoreAppWindow* appWindow() const;
  // The window of slot 0 (a string), without closing windows; null when there is none.
  std::shared_ptr<QLRCoreAppFrame> targetWindow(const nlohmann::json& args) const;
  static nlohmann::json record(const QLRCoreAppFrame& frame);
  static nlohmann::json recordOrNull(const std::shared_ptr<QLRCoreAppFrame>& frame);
  // The native view that extras name under "capture" ({"__uuid__": id}), asked of the
  // page's "NativeObj" object by view id, then by script id; null when none.
  std::shared_ptr<UIView> getNativeViewInExtras(const nlohmann::json& extras, const std::string& key);
  // Hide and close: the same checks, parameters and capture view.
  void hideOrClose(const nlohmann::json& args, bool close);
  // Takes the capture view off the native-view stack and lets it move with the window.
  void attachCaptureView(const std::shared_ptr<QLRCoreAppFrame>& frame, const nlohmann::json& extras, bool unhide);

  // Safe area, metrics and per-window services (ZPUIServices.cpp).
  // Favourite or share options: one action body for both.
  void setSavedOptions(const nlohmann::json& args, bool share);
  ZPSyncResult getSavedOptions(const nlohmann::json& args, bool share);
  // The target of a message or module call: the window named by P1 when P1 is a non-empty
  // text, else this page's own window; the app's main page when that leaves none.
  std::shared_ptr<QLRCoreAppFrame> nativePageTarget(const nlohmann::json& args) const;

  // Native views made by createView: view id -> view.
  std::map<std::string, std::shared_ptr<NSObject>> m_pWindowAppendView;
  // Pull-to-refresh callbacks: window id -> callback ids (one, the latest); made on first use,
  // when the plugin starts observing the refresh ends.
  std::optional<std::map<std::string, std::vector<std::string>>> m_pRefeshCBTrack;

  // Page events and listeners (ZPUIEvents.cpp), main thread only; each made on first use.
  // Event name -> ids of the windows listened to, in order of adding, duplicates kept.
  std::optional<std::map<std::string, std::vector<std::string>>> eventListeners;
  // Key-event name -> listener count.
  std::optional<std::map<std::string, int64_t>> keyEventCallback;
  bool addJsBackKeyHandleAfterLoad_ = false;
  // Window id -> callback id for URL-loading interception.
  std::optional<std::map<std::string, std::string>> overrideUrlListeners;
  void observe(const std::string& notificationName, const std::string& selector);
  void sendEvent(const std::string& callbackId, const std::string& eventName, const std::optional<nlohmann::json>& args);
  // Owns this page's event observers: they stop when the plugin goes.
  struct EventObservers {
    EventObservers() = default;
    EventObservers(const EventObservers&) = delete;
    EventObservers& operator=(const EventObservers&) = delete;
    ~EventObservers();
  } eventObservers_;
};

// A text for a single-quoted script string: backslash, quote and line breaks escaped.
std::string ZPUISingleQuotedEscape(const std::string& text);

void registerZPUI(ClassTable& table);
