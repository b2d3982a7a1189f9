// A window's page events: load state, the key handlers, URL-loading interception, and the
// notifications the core posts when things happen to the window.
#include "platform/core/engine/QLRCoreAppFrame.h"

#include "platform/core/engine/QLRCoreKeyEventDelegate.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSNotificationCenter.h"

// Made by pageEvents() on first need. The const readers do not create it, so they must answer with
// these same defaults while it is absent: not loaded, and still intercepting.
struct QLRCoreAppFrame::PageEvents {
  bool loaded = false;
  QLRCoreKeyEventDelegate keyEventDelegate;
  nlohmann::json overrideUrlOptions;
  bool sitepodInterceptsUrl = true;
};

QLRCoreAppFrame::PageEvents& QLRCoreAppFrame::pageEvents() {
  if (!pageEvents_) pageEvents_ = std::make_shared<PageEvents>();
  return *pageEvents_;
}

bool QLRCoreAppFrame::isLoaded() const { return pageEvents_ && pageEvents_->loaded; }

QLRCoreKeyEventDelegate& QLRCoreAppFrame::keyEventDelegate() { return pageEvents().keyEventDelegate; }

void QLRCoreAppFrame::postFrameNotification(const char* name, std::any userInfo) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, selfAs<QLRCoreAppFrame>(), std::move(userInfo));
}

bool QLRCoreAppFrame::keyPressed(int64_t keyType) {
  auto self = selfAs<QLRCoreAppFrame>();  // a handler may close the window
  if (keyEventDelegate().handleKeyEvent(keyType, nlohmann::json::array())) return true;
  // Going back still returns false: the result tells whether a handler consumed the key, not
  // whether the page moved.
  if (keyType == QLRCoreKeyTypeBack && webEngine().canGoBack()) webEngine().goBack();
  return false;
}

void QLRCoreAppFrame::updateDocTitle(std::optional<std::string> title) {
  // Set before posting, so an observer that reads docTitle() gets the new title.
  setDocTitle(std::move(title));
  postFrameNotification(QLRCoreAppFrameTitleUpdaedNotificationKey);
}

void QLRCoreAppFrame::overrideUrlLoading(const nlohmann::json& options) {
  // Anything but an object is stored as null, which has no "match" and so ends an earlier
  // interception.
  pageEvents().overrideUrlOptions = options.is_object() ? options : nlohmann::json();
}

void QLRCoreAppFrame::sitepodCancelInterceptUrl() { pageEvents().sitepodInterceptsUrl = false; }

bool QLRCoreAppFrame::sitepodInterceptsUrl() const { return !pageEvents_ || pageEvents_->sitepodInterceptsUrl; }

bool QLRCoreAppFrame::interceptsUrlLoading(const std::string& url) {
  using P = ZPPluginParamHelper;
  const auto& options = pageEvents().overrideUrlOptions;
  const auto& match = P::member(options, "match");
  // Tested before the mode, or "allow" without a pattern would intercept every URL.
  if (!match.is_string()) return false;
  const bool matches = QLRCoreOverrideResourceRuleManager::matchesURL(match.get<std::string>(), url);
  // With match "file:.*", the URL "about:blank" does not match: "allow" intercepts it and "reject"
  // lets it load.
  const bool intercepted = P::getStringValueInDict(options, "mode", "reject") == "allow" ? !matches : matches;
  if (intercepted)
    postFrameNotification(QLRCoreAppFrameOverrideUrlLoadingNotificationKey, nlohmann::json({{"url", url}}));
  return intercepted;
}

void QLRCoreAppFrame::pageWillLoad() {
  // Cleared before the notifications, so their observers already find isLoaded() false.
  pageEvents().loaded = false;
  postFrameNotification(QLRCoreAppFrameWillLoadNotificationKey);
  postFrameNotification(QLRCoreAppFrameRenderingNotificationKey);
}

void QLRCoreAppFrame::pageDidLoad(bool loaded) {
  // The page's own scripts may have closed the window during the load; then neither success nor
  // failure is posted.
  if (isClosed()) return;
  if (!loaded) {
    postFrameNotification(QLRCoreAppFrameLoadFailedNotificationKey);
    return;
  }
  // Key handlers and observers run between the steps below and may drop the last outside
  // reference, so the frame holds itself until the end.
  auto self = selfAs<QLRCoreAppFrame>();
  pageEvents().loaded = true;
  keyEventDelegate().handleWebviewLoaded();
  postFrameNotification(QLRCoreAppFrameDidLoadNotificationKey);
  postFrameNotification(QLRCoreAppFrameRenderedNotificationKey);
}

void QLRCoreAppFrame::didShowFrame() { postFrameNotification(QLRCoreAppFrameShowNotificationKey); }

void QLRCoreAppFrame::didHideFrame() { postFrameNotification(QLRCoreAppFrameHideNotificationKey); }
