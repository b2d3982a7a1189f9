/*
 * Runs one app's life: it opens and closes frames, makes plugin objects from the feature list and
 * passes the app's events on to them. start makes the autostart plugins; the others are made by
 * pluginFor on first request and kept under their frame's id or, when they serve every page, once
 * for the app. closeFrame tells the plugins before it drops the frame and the objects kept under
 * its id, and close does this for the open frames before it clears the rest. Start options are
 * saved so that a plugin made late still gets them.
 */
#include "platform/core/engine/QLRCoreApp.h"

#include <algorithm>

#include "platform/core/engine/H5CoreWebviewCreateOptins.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreDelegate.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "platform/foundation/MainThreadCheck.h"

QLRCoreApp::QLRCoreApp(QLRCoreAppInfo info, std::map<std::string, QLRFeatureInfo> features, nlohmann::json infoPlist)
    : JLPathContext(std::move(info)), features_(std::move(features)), infoPlist_(std::move(infoPlist)) {}

std::optional<QLRFeatureInfo> QLRCoreApp::getPuginInfo(const std::string& featureName) const {
  const auto* feature = featureInfo(featureName);
  return feature ? std::optional<QLRFeatureInfo>(*feature) : std::nullopt;
}

const QLRFeatureInfo* QLRCoreApp::featureInfo(const std::string& featureName) const {
  auto it = features_.find(featureName);
  return it == features_.end() ? nullptr : &it->second;
}

nlohmann::ordered_json QLRCoreApp::getPuginExtend(const std::string& featureName) const {
  auto it = features_.find(featureName);
  // An "extends" that is not an object is treated like an unknown feature, so callers get an
  // object either way.
  if (it == features_.end() || !it->second.extends.is_object()) return nlohmann::ordered_json::object();
  return it->second.extends;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreApp::frameWithId(const std::string& frameID) const {
  for (const auto& f : frames_)
    if (f->frameID() == frameID) return f;
  return nullptr;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreApp::openFrame(const std::string& frameID) {
  VEXO_DCHECK_MAIN_THREAD();
  // Opening an id twice gives the same frame, with no second notification.
  if (auto existing = frameWithId(frameID)) return existing;
  auto frame = std::make_shared<QLRCoreAppFrame>(frameID, weakAs<QLRCoreApp>());
  frame->setBaseURL("file://" + appInfo().wwwPath + "/");
  frames_.push_back(frame);
  NSNotificationCenter::defaultCenter().postNotificationName(QLRCoreAppFrameDidOpenNotificationKey, frame);
  return frame;
}

void QLRCoreApp::closeFrame(const std::string& frameID) {
  VEXO_DCHECK_MAIN_THREAD();
  auto frame = frameWithId(frameID);
  if (!frame) return;
  auto& center = NSNotificationCenter::defaultCenter();
  // The frame is still listed and its plugins still exist here, so observers can look both up. The
  // local pointer keeps the frame alive through the last notification.
  center.postNotificationName(QLRCoreAppFrameWillCloseNotificationKey, frame);
  // Every object of the app hears of the closing frame, as each may keep state for it.
  forEachPlugin([&](ZPPlugin& plugin) { plugin.onAppFrameWillClose(frame); });
  frame->markClosed();
  frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
  plugins_.erase(frameID);
  center.postNotificationName(QLRCoreAppFrameDidCloseNotificationKey, frame);
}

std::vector<std::shared_ptr<QLRCoreAppFrame>> QLRCoreApp::frames() const { return frames_; }

QLRCoreAppWindow& QLRCoreApp::appWindow() {
  if (!appWindow_) appWindow_ = std::make_shared<QLRCoreAppWindow>(weakAs<QLRCoreApp>());
  return *appWindow_;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreApp::createWebview(const std::optional<std::string>& url,
                                                           const H5CoreWebviewCreateOptins& withOptions) {
  // The empty id is the key of the app-level objects in plugins_, so no window may take it.
  if (withOptions.UUID.empty()) return nullptr;
  // An id already open gives the existing frame, and the settings below are then applied to it.
  auto frame = openFrame(withOptions.UUID);
  // A window a page opens is one of the app window's own (the launch page is kind 0).
  frame->setKind(1);
  frame->setBelongTo(1);
  frame->setViewName(withOptions.name);
  frame->setOptions(withOptions.styels);
  frame->setOpener(withOptions.openedWebviewId);
  if (withOptions.baseUrl) frame->setBaseURL(*withOptions.baseUrl);
  if (!url) return frame;
  // Kept until first shown in its group, or, loading at once, until the main queue turns (as a
  // web view's load begins): the creator keeps its ids in the window before the first event.
  frame->setPendingLoadURL(*url);
  if (withOptions.immediatelyLoad) frame->loadPendingOnMain();
  return frame;
}

std::shared_ptr<ZPPlugin> QLRCoreApp::makePlugin(const QLRFeatureInfo& feature,
                                                 const std::shared_ptr<QLRCoreAppFrame>& frame) {
  auto object = ClassTable::shared().create(feature.className);
  // Null both when no object was made and when its class is not a plugin.
  auto plugin = std::dynamic_pointer_cast<ZPPlugin>(object);
  if (!plugin) {
    SystemLog::write("feature " + feature.name + ": no plugin class " + feature.className);
    return nullptr;
  }
  plugin->initWithWebView(frame, selfAs<QLRCoreApp>());
  // A plugin made after start missed the round there and is told here. While start is making the
  // autostart ones the flag is still false, so they are not told twice.
  if (started_) plugin->onAppStarted(startOptions_);
  return plugin;
}

std::shared_ptr<ZPPlugin> QLRCoreApp::pluginFor(const std::shared_ptr<QLRCoreAppFrame>& frame,
                                                const std::string& featureName) {
  // Objects made before are all of listed features (the list never changes).
  if (auto shared = appWidePlugins_.find(featureName); shared != appWidePlugins_.end()) {
    // The one object follows its latest caller's frame; a call without a frame leaves the former
    // context.
    if (frame) shared->second->setJSFrameContext(frame);
    return shared->second;
  }
  static const std::string kNoFrame;
  const std::string& frameID = frame ? frame->frameID() : kNoFrame;
  auto& perFrame = plugins_[frameID];
  if (auto it = perFrame.find(featureName); it != perFrame.end()) return it->second;
  const auto* feature = featureInfo(featureName);
  if (!feature) return nullptr;
  auto plugin = makePlugin(*feature, frame);
  // A failed creation is not kept, so the next request tries again.
  if (plugin && plugin->servesEveryPage()) appWidePlugins_[featureName] = plugin;
  else if (plugin) perFrame[featureName] = plugin;
  return plugin;
}

void QLRCoreApp::forEachPlugin(const std::function<void(ZPPlugin&)>& visit) const {
  // A copy, as a hook may make or drop plugins.
  std::vector<std::shared_ptr<ZPPlugin>> all;
  // Plugins made during the walk are not visited; those dropped during it still are, and the copy
  // keeps them alive.
  for (const auto& [frameID, perFrame] : plugins_)
    for (const auto& [name, plugin] : perFrame) all.push_back(plugin);
  for (const auto& [name, plugin] : appWidePlugins_) all.push_back(plugin);
  for (const auto& plugin : all) visit(*plugin);
}

void QLRCoreApp::start(const nlohmann::json& options) {
  VEXO_DCHECK_MAIN_THREAD();
  if (started_) return;
  startOptions_ = options;
  for (const auto& [name, feature] : features_) {
    if (!feature.autostart) continue;
    if (auto plugin = makePlugin(feature, nullptr)) plugins_[""][name] = plugin;
  }
  // Set before the round: a plugin that a hook makes now gets onAppStarted from makePlugin and is
  // not in the round's copy, so it hears it once.
  started_ = true;
  forEachPlugin([&](ZPPlugin& plugin) { plugin.onAppStarted(options); });
}

void QLRCoreApp::close() {
  forEachPlugin([](ZPPlugin& plugin) { plugin.onAppClose(); });
  // closeFrame removes from frames_, so the walk needs its own copy. Newest first: frames opened
  // as A, B, C close as C, B, A.
  auto open = frames_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) closeFrame((*it)->frameID());
  plugins_.clear();
  appWidePlugins_.clear();
  started_ = false;
}

void QLRCoreApp::applyManifest(const nlohmann::json& manifest) {
  using P = ZPPluginParamHelper;
  const auto& statusbar = P::member(manifest, "statusbar");
  statusBarMode_ = P::getIntValueInDict(statusbar, "mode", statusBarMode_);
  statusBarColor_ = P::getStringValueInDict(statusbar, "background", statusBarColor_);
  userAgent_ = P::getStringValueInDict(manifest, "userAgent", userAgent_);
  isQuickrun_ = P::getBoolValueInDict(manifest, "quickrun", isQuickrun_);
  isTestVersion_ = P::getBoolValueInDict(manifest, "testVersion", isTestVersion_);
}

void QLRCoreApp::setStatusBarStyle(int64_t style) {
  auto core = QLRCore::Instance();
  // Without an engine, or once its delegate is gone, the style is dropped; nothing is stored here.
  if (auto delegate = core ? core->delegate() : nullptr) delegate->setStatusBarStyle(style);
}

void QLRCoreApp::setCustumUserArgent(const std::string& userAgent, bool check) {
  // "check" keeps the engine's own suffix; this runtime's agent has none to keep.
  (void)check;
  userAgent_ = userAgent;
}
