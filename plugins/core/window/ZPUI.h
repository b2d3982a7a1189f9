#pragma once
// The window feature ("UI", "NWindow", "WebviewGroup"): pages create web-view windows (the
// core's frames), show, hide and close them with animations, ask about them, load content
// into them and run script in them. One object per page. Asynchronous actions and the
// animation delegate run on the main thread; synchronous actions may come from any thread
// (evalJSSync must not come on the main thread to wait).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/QLRCoreAnimationDelegate.h"
#include "platform/core/ZPPlugin.h"

class ClassTable;
class QLRCoreAppFrame;
class QLRCoreAppWindow;

class ZPUI : public ZPPlugin, public QLRCoreAnimationDelegate {
 public:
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

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // How long evalJSSync waits for the page, in seconds of the clock.
  static constexpr double kEvalJSSyncTimeout = 20;

 private:
  QLRCoreAppWindow* appWindow() const;
  // The window of slot 0 (a string), without closing windows; null when there is none.
  std::shared_ptr<QLRCoreAppFrame> targetWindow(const nlohmann::json& args) const;
  static nlohmann::json record(const QLRCoreAppFrame& frame);
  static nlohmann::json recordOrNull(const std::shared_ptr<QLRCoreAppFrame>& frame);

  // Native views made by createView: view id -> view.
  std::map<std::string, std::shared_ptr<NSObject>> m_pWindowAppendView;
};

// A text for a single-quoted script string: backslash, quote and line breaks escaped.
std::string ZPUISingleQuotedEscape(const std::string& text);

void registerZPUI(ClassTable& table);
