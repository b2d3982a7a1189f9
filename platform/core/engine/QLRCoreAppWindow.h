#pragma once
// The app's window manager: the stack of its windows (frames) in the content view, their
// lookups, and show / hide / close with animations on the UI layer's clock. Owned by the app
// (QLRCoreApp::appWindow); holds animation delegates weakly. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/UIGeometry.h"  // the title bar's rectangle

class QLRCoreApp;
class QLRCoreAppFrame;
class QLRCoreAnimationDelegate;
class H5CoreWebviewGroup;
class UIView;
class VNQANavMenuStore;
class VNQANavMenuView;
class ZPNativeNavigationbar;  // native views
class ZPNativeView;
class ZPNativeViewContext;

class QLRCoreAppWindow {
 public:
  explicit QLRCoreAppWindow(std::weak_ptr<QLRCoreApp> app);

  // The view that holds the windows on screen, screen-sized.
  std::shared_ptr<UIView> contentView();

  // ---- lookups ----
  std::vector<std::shared_ptr<QLRCoreAppFrame>> allFrames() const;
  // Also a window whose close animation runs.
  std::shared_ptr<QLRCoreAppFrame> getFrameByID(const std::string& frameID) const;
  // Leaves out a window that is closing.
  std::shared_ptr<QLRCoreAppFrame> getFrameByIDWithOutClosing(const std::string& frameID) const;
  std::shared_ptr<QLRCoreAppFrame> getFrameByName(const std::optional<std::string>& name) const;
  // The windows on screen and not hidden, bottom to top.
  std::vector<std::shared_ptr<QLRCoreAppFrame>> getDisplayFrames() const;
  std::shared_ptr<QLRCoreAppFrame> getTopWebview() const;
  // One {"uuid", "id"} object per window that `frameID` opened, in opening order.
  nlohmann::json getOpendFrameAllInfo(const std::string& frameID) const;

  // ---- showing ----
  // Puts the window on screen (above `assign`, or below `behind`, else on top) and animates it
  // in over `duration` seconds; the delegate hears of the end with `context`.
  void showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration,
                 const std::shared_ptr<QLRCoreAppFrame>& assign, const std::shared_ptr<QLRCoreAppFrame>& behind,
                 const std::shared_ptr<QLRCoreAnimationDelegate>& delegate, const std::string& context);
  // Puts the window on top at once.
  void showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame);
  // Whether a show of the window waits for its page (this core shows at once: NO).
  bool delayShowFrame(const std::shared_ptr<QLRCoreAppFrame>& frame);
  // Animates the window out, then hides it (it stays in the content view).
  void hideFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration);
  // Animates the window out, then takes it off screen and closes its page.
  void closeFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration);
  void removeFrameFromParent(const std::shared_ptr<QLRCoreAppFrame>& frame);
  void setFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, bool visiable);
  // Restores web views whose content ended while another screen covered them (the camera's,
  // the gallery's). Headless web views never end, so nothing needs restoring; calls are
  // counted for tests.
  void recoveryCrashWebview() { ++recoveries_; }
  int TEST_recoveries() const { return recoveries_; }
  // The delegate hears of no show that is still running (its page is closing).
  void removeShowDelegate(const QLRCoreAnimationDelegate* delegate);
  bool isClosing(const std::string& frameID) const { return closing_.count(frameID) > 0; }

  // Every animation started, in order, for tests: {"op", "window", "type", "duration"}.
  const std::vector<nlohmann::json>& TEST_transitions() const { return transitions_; }

  // ---- native views (QLRCoreAppWindowNViews.cpp) ----
  // Makes a native view and keeps it until closeNView (an earlier view with the id is
  // closed first); the type "ImageSlider" makes an image slider. Not yet on screen.
  std::shared_ptr<ZPNativeView> createNativeViewById(const std::string& viewUUID,
                                                     const std::optional<std::string>& withJSId,
                                                     const nlohmann::json& withStyles,
                                                     const std::optional<std::string>& viewType);
  std::shared_ptr<ZPNativeView> getNativeViewById(const std::string& viewUUID) const;
  // The first view whose script id (viewName) is `jsId`.
  std::shared_ptr<ZPNativeView> getNativeViewByJSId(const std::string& jsId) const;
  // Every native view kept, in making order.
  const std::vector<std::shared_ptr<ZPNativeView>>& allNativeViews() const { return nativeViews_; }
  // On top of the content view (or just below `belowNView` when that is in it), unhidden,
  // laid out by its styles; the app window then owns its place (belongTo 2). A view that a
  // frame holds (belongTo 3) is only unhidden there.
  void showNView(const std::shared_ptr<ZPNativeView>& view);
  void showNView(const std::shared_ptr<ZPNativeView>& view, const std::shared_ptr<ZPNativeView>& belowNView);
  void hiddenNView(const std::shared_ptr<ZPNativeView>& view);
  // Off screen and forgotten; its context is dropped.
  void closeNView(const std::shared_ptr<ZPNativeView>& view);
  // Places the view again by its styles in its superview.
  void layoutNView(const std::shared_ptr<ZPNativeView>& view);
  // A title bar for the frame `inFrame`, kept like the other native views (not yet placed).
  std::shared_ptr<ZPNativeNavigationbar> createNavigationbarById(
      const std::string& viewUUID, const nlohmann::json& withStyles, const std::string& inFrame,
      const std::shared_ptr<ZPNativeViewContext>& withJsContext);


  // ---- window groups, drags and window animations (QLRCoreAppWindowGroups.cpp) ----
  // Keeps a group of `withSubWebviews` under the id (replacing an earlier one); not yet shown.
  std::shared_ptr<H5CoreWebviewGroup> createWebviewGroup(const nlohmann::json& options, const std::string& withID,
                                                         const std::vector<std::shared_ptr<QLRCoreAppFrame>>& withSubWebviews);
  std::shared_ptr<H5CoreWebviewGroup> getWebviewGroupByID(const std::string& groupID) const;
  // Shows the group in the window with the id; nothing when either is unknown.
  void appendWebviewGroup(const std::string& groupID, const std::string& toWebview);
  // Binds a drag of the window to the page's options: the bound window follows it, the
  // trigger window's page hears of it under the callback id. The values are the page's.
  void dragWebview(const nlohmann::json& webview, const nlohmann::json& withOptions, const nlohmann::json& withBindWebview,
                   const nlohmann::json& withJSTriggerWebview, const nlohmann::json& callbackId);
  // Drags bound, in order, for tests: {"webview", "options", "bind", "trigger", "callbackId"}.
  const std::vector<nlohmann::json>& TEST_drags() const { return drags_; }
  // Moves a window (and the one that follows it) by the animation's {"view": the window's id,
  // "styles": {"fromLeft", "toLeft"}, "duration": ms, "action": "show" | "hide" | "close"};
  // the delegate hears webViewAnimationDidEnd with the window's id and `withContext`.
  void animationWithWebview(const nlohmann::json& webview, const nlohmann::json& withFollowWebview,
                            const std::shared_ptr<QLRCoreAnimationDelegate>& withDelegate, const std::string& withContext);

  // ---- navigation menu and title bar (QLRCoreAppWindowMenu.cpp) ----
  // Shows the menu over the key window (else the content view), replacing one on screen; a
  // tap on its header calls `clickBlock`, on an entry `doneBlock` with the entry's index,
  // then the menu goes and `dismissBlock` runs; a tap beside it only dismisses. The blocks
  // are kept until the menu goes.
  void showMenu(const std::shared_ptr<VNQANavMenuStore>& store, std::function<void()> clickBlock,
                std::function<void(int64_t)> doneBlock, std::function<void()> dismissBlock);
  // Takes the menu off screen and lets its blocks go.
  void dismissMenu();
  std::shared_ptr<VNQANavMenuStore> showMenuStore() const { return showMenuStore_; }
  void setShowMenuStore(std::shared_ptr<VNQANavMenuStore> store) { showMenuStore_ = std::move(store); }
  std::shared_ptr<VNQANavMenuView> menuView() const { return menuView_; }
  // The app's title bar: hidden until shown; an empty rectangle while hidden.
  bool isBarHidden() const { return !barVisible_; }
  void setBarVisble(bool visible) { barVisible_ = visible; }
  CGRect getBarRect() const;

 private:
  void animate(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& op, const std::string& anitype,
               double duration, bool in, std::function<void(bool)> completion);

  std::weak_ptr<QLRCoreApp> app_;
  std::shared_ptr<UIView> contentView_;
  std::set<std::string> closing_;
  // Shows still running, by number, with their delegates.
  std::map<uint64_t, std::weak_ptr<QLRCoreAnimationDelegate>> pendingShows_;
  uint64_t nextShow_ = 0;
  std::vector<nlohmann::json> transitions_;
  // Window groups by id, and the drags bound.
  std::map<std::string, std::shared_ptr<H5CoreWebviewGroup>> groups_;
  std::vector<nlohmann::json> drags_;
  // ---- native views ----
  std::vector<std::shared_ptr<ZPNativeView>> nativeViews_;  // in making order
  // ---- navigation menu and title bar ----
  std::shared_ptr<VNQANavMenuStore> showMenuStore_;
  std::shared_ptr<VNQANavMenuView> menuView_;
  std::function<void()> menuDismissBlock_;
  bool barVisible_ = false;
  int recoveries_ = 0;
};
