#pragma once
// A running app: its information, feature list, pages (frames) and the plugin objects made
// for them. Owns frames and plugins; main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathContext.h"
#include "platform/core/bundle/QLRCoreAppInfo.h"
#include "platform/core/bundle/QLRFeatureInfo.h"
#include "platform/runtime/NSObject.h"

class QLRCoreAppFrame;
class QLRCoreAppWindow;
class QLRCoreOverrideResourceRuleManager;
class ZPPlugin;
struct H5CoreWebviewCreateOptins;

class QLRCoreApp : public NSObject, public JLPathContext {
 public:
  QLRCoreApp(QLRCoreAppInfo info, std::map<std::string, QLRFeatureInfo> features, nlohmann::json infoPlist);

  const std::map<std::string, QLRFeatureInfo>& features() const { return features_; }
  std::optional<QLRFeatureInfo> getPuginInfo(const std::string& featureName) const;
  // The same entry in place (the list is fixed for the app's life); null when unknown.
  const QLRFeatureInfo* featureInfo(const std::string& featureName) const;
  // A feature's "extends" in the file's order; an empty object when it has none.
  nlohmann::ordered_json getPuginExtend(const std::string& featureName) const;
  // The app's information-property-list keys.
  const nlohmann::json& infoPlist() const { return infoPlist_; }
  bool isStarted() const { return started_; }

  // ---- app state that pages read and change (main thread) ----
  // Read from the bundle's app.json: "statusbar" {"mode", "background"}, "userAgent",
  // "quickrun", "testVersion", "safearea".
  void applyManifest(const nlohmann::json& manifest);
  int64_t appStatus() const { return appStatus_; }  // 1 in front, 2 in the background
  void setAppStatus(int64_t status) { appStatus_ = status; }
  bool splashClosed() const { return splashClosed_; }
  void doCloseSplashscreen() { splashClosed_ = true; }
  int64_t statusBarMode() const { return statusBarMode_; }
  const std::string& statusBarColor() const { return statusBarColor_; }
  void setStatusBarColor(std::string cssColor) { statusBarColor_ = std::move(cssColor); }
  // Tells the app's container (the engine's delegate) the style.
  void setStatusBarStyle(int64_t style);
  const std::string& userAgent() const { return userAgent_; }
  void setCustumUserArgent(const std::string& userAgent, bool check);
  bool isQuickrun() const { return isQuickrun_; }
  bool isTestVersion() const { return isTestVersion_; }
  std::string workRootPath() const { return appInfo().wwwPath; }

  std::shared_ptr<QLRCoreAppFrame> frameWithId(const std::string& frameID) const;
  std::shared_ptr<QLRCoreAppFrame> openFrame(const std::string& frameID);
  // Tells the frame's plugins (onAppFrameWillClose:), posts the frame-close notification and
  // drops the frame's plugin objects.
  void closeFrame(const std::string& frameID);
  std::vector<std::shared_ptr<QLRCoreAppFrame>> frames() const;
  // The app's second main page, when it has one (held weakly).
  std::shared_ptr<QLRCoreAppFrame> secondWebview() const { return secondWebview_.lock(); }
  void setSecondWebview(const std::shared_ptr<QLRCoreAppFrame>& frame) { secondWebview_ = frame; }
  // The app's main page: the first open page that no page opened (kind 0); null when none
  // (QLRCoreNativePages.cpp).
  std::shared_ptr<QLRCoreAppFrame> mainFrame() const;
  // The app's window manager, made on first use.
  QLRCoreAppWindow& appWindow();
  // Opens a window page under the options' id, with its name, styles and opener, and loads
  // `url` into it when the options say so at once.
  std::shared_ptr<QLRCoreAppFrame> createWebview(const std::optional<std::string>& url,
                                                 const H5CoreWebviewCreateOptins& withOptions);

  // The frame's object for a feature, made on first use; null when the feature is unknown
  // or its class cannot be made. A plugin that servesEveryPage is made once for the app and
  // handed out with its frame context set to `frame`.
  std::shared_ptr<ZPPlugin> pluginFor(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& featureName);
  void forEachPlugin(const std::function<void(ZPPlugin&)>& visit) const;

  // ---- page events (QLRCoreAppEvents.cpp) ----
  // The rules pages set for their web views' resource requests, made on first use.
  QLRCoreOverrideResourceRuleManager& overrideResourceRuleManager();
  // The window that shows the app's direct pages, when it has one (held weakly).
  std::shared_ptr<QLRCoreAppFrame> directPageWebview() const { return directPageWebview_.lock(); }
  void setDirectPageWebview(const std::shared_ptr<QLRCoreAppFrame>& frame) { directPageWebview_ = frame; }

  // Makes the autostart plugins and tells every plugin onAppStarted:.
  void start(const nlohmann::json& options);
  // Tells every plugin onAppClose, closes every frame.
  void close();

 private:
  std::shared_ptr<ZPPlugin> makePlugin(const QLRFeatureInfo& feature, const std::shared_ptr<QLRCoreAppFrame>& frame);

  const std::map<std::string, QLRFeatureInfo> features_;
  const nlohmann::json infoPlist_;
  bool started_ = false;
  int64_t appStatus_ = 1;
  bool splashClosed_ = false;
  int64_t statusBarMode_ = 0;
  std::string statusBarColor_;
  std::string userAgent_;
  bool isQuickrun_ = false;
  bool isTestVersion_ = false;
  nlohmann::json startOptions_;
  std::vector<std::shared_ptr<QLRCoreAppFrame>> frames_;  // in opening order
  std::shared_ptr<QLRCoreAppWindow> appWindow_;
  std::weak_ptr<QLRCoreAppFrame> secondWebview_;
  // frame id -> feature name -> object; app-level objects under the empty frame id
  std::map<std::string, std::map<std::string, std::shared_ptr<ZPPlugin>>> plugins_;
  // Plugins that serve every page (servesEveryPage), by feature name.
  std::map<std::string, std::shared_ptr<ZPPlugin>> appWidePlugins_;
  // Page events.
  std::shared_ptr<QLRCoreOverrideResourceRuleManager> overrideResourceRuleManager_;
  std::weak_ptr<QLRCoreAppFrame> directPageWebview_;
};
