/*
 * Holds the current engine, loads an app bundle into it, and passes system events and page calls
 * on to its first app. initEngineWihtOptions puts a core into the slot behind Instance() only
 * after its load has succeeded, so a failed load leaves the slot as it was; start() then starts
 * the app once, and destoryEngine closes the apps and empties the slot. Page calls find plugin
 * methods by name in the ClassTable and return an error, a synchronous text or neither.
 */
#include "platform/core/engine/QLRCore.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/bundle/AppBundle.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreDelegate.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/engine/QLRCoreWindow.h"
#include "platform/core/net/ShortcutServer.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/core/widgets/H5XUIToast.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/core/engine/QLRSysEvent.h"

#ifndef VEXO_SAMPLE_BUNDLE
// Used unless the build defines its own; it is relative to the working directory.
#define VEXO_SAMPLE_BUNDLE "samples/VXSample"
#endif

namespace {
// Handing out a reference to a local static lets callers assign to the slot, which is created at
// its first use. The two optional test slots below work the same way.
std::shared_ptr<QLRCore>& instanceSlot() {
  static std::shared_ptr<QLRCore> instance;
  return instance;
}

std::string userDataFolder() {
  // The home folder comes from the user database and not from the HOME variable; without an entry
  // there, /tmp takes its place.
  const passwd* pw = ::getpwuid(::getuid());
  std::string home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
  return home + "/.local/share/vexo-app";
}

std::optional<QLRCoreLaunchArguments>& testArguments() {
  static std::optional<QLRCoreLaunchArguments> arguments;
  return arguments;
}

std::shared_ptr<QLRCoreObserver>& newEngineObserver() {
  static std::shared_ptr<QLRCoreObserver> observer;
  return observer;
}

std::shared_ptr<DispatchQueue> backgroundQueue() {
  // One serial queue for the whole process, so blocks given to runInBackgroud run one at a time in
  // the order they came, unlike those of runInBackgroudConcurrent.
  static auto queue = DispatchQueue::serial("core.background");
  return queue;
}
}  // namespace

QLRCoreLaunchArguments QLRCoreLaunchArguments::fromArgv(int argc, char** argv) {
  QLRCoreLaunchArguments out;
  out.bundlePath = VEXO_SAMPLE_BUNDLE;
  // A set calls path also makes load() print its failure as a JSON line on standard output.
  if (argc >= 1 && argv) out.callsPath = "-";
  // The bound i + 1 < argc guarantees a value after each flag: with only "--bundle" after the
  // program name, argc is 2, the loop does not run, and the sample bundle stays. Words it does not
  // know are passed over one at a time.
  for (int i = 1; argv && i + 1 < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--bundle") out.bundlePath = argv[++i];
    else if (flag == "--sandbox") out.sandboxPath = argv[++i];
    else if (flag == "--calls") out.callsPath = argv[++i];
  }
  return out;
}

QLRCore::~QLRCore() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void QLRCore::tellObserverOfToasts() {
  // The block holds the core weakly, so the subscription does not keep a discarded engine alive.
  NSNotificationCenter::defaultCenter().addObserver(
      this, H5XUIToastDidShowNotification, [weak = weakAs<QLRCore>()](const NSNotification& note) {
        auto self = weak.lock();
        auto observer = self ? self->observer() : nullptr;
        // The pointer form of any_cast gives null for a payload of another type instead of
        // throwing.
        if (auto* shown = std::any_cast<H5XUIToastShown>(&note.userInfo); observer && shown)
          observer->coreDidShowToast(shown->text, shown->verticalAlignment);
      });
}

bool QLRCore::initEngineWihtOptions(const nlohmann::json& options, int64_t runMode,
                                    std::weak_ptr<QLRCoreDelegate> withDelegate) {
  auto core = std::make_shared<QLRCore>();
  core->runMode_ = runMode;
  core->launchOptions_ = options;
  core->delegate_ = std::move(withDelegate);
  // Read once for each new core, so setting another observer later affects only engines made after
  // that.
  core->observer_ = newEngineObserver();
  // Arguments set by a test win over the process's command line.
  auto arguments = testArguments() ? *testArguments() : QLRCoreLaunchArguments::fromArgv(zeliArgc, zeliArgv);
  if (!core->load(arguments)) return false;
  // Comes after a successful load, so a core that failed to load never listens for toasts.
  core->tellObserverOfToasts();
  instanceSlot() = core;
  return true;
}

bool QLRCore::load(const QLRCoreLaunchArguments& arguments) {
  arguments_ = arguments;
  auto bundle = AppBundle::load(arguments.bundlePath);
  if (!bundle) {
    const std::string message = "engine: cannot load the app bundle: " + bundle.error().localizedDescription();
    SystemLog::write(message);
    if (arguments.callsPath) std::cout << nlohmann::json{{"error", message}}.dump() << std::endl;  // the host's error line
    return false;
  }
  const AppBundle& b = bundle.value();
  // Must come before the first call of NSSandbox::library(), from which the app's folders are
  // derived. Without a sandbox argument an app with id "T" lives in .local/share/vexo-app/T under
  // the user's home.
  NSSandbox::setHome(arguments.sandboxPath.empty() ? userDataFolder() + "/" + b.appID : arguments.sandboxPath);

  QLRCoreAppInfo info;
  info.appID = b.appID;
  info.name = b.name;
  info.wwwPath = b.wwwPath();
  const std::string appRoot = NSSandbox::library() + "/apps/" + b.appID;
  info.dataPath = appRoot + "/data";
  info.documentPath = appRoot + "/doc";
  info.logPath = appRoot + "/log";
  std::error_code ec;
  for (const auto& dir : {info.dataPath, info.documentPath, info.logPath, NSSandbox::library() + "/downloads"})
    std::filesystem::create_directories(dir, ec);

  // The contains check is needed because reading a missing key from a const JSON object is
  // undefined behaviour. Without the entry a JSON null takes its place, and the getters are given
  // 0 as the fallback for each edge.
  const auto& safearea = b.manifest.contains("safearea") ? b.manifest["safearea"] : nlohmann::json();
  info.safearea = {ZPPluginParamHelper::getIntValueInDict(safearea, "top", 0),
                   ZPPluginParamHelper::getIntValueInDict(safearea, "left", 0),
                   ZPPluginParamHelper::getIntValueInDict(safearea, "bottom", 0),
                   ZPPluginParamHelper::getIntValueInDict(safearea, "right", 0)};
  NSBundle::mainBundle().setBundle(b.path, b.infoPlist);
  settings_ = std::make_shared<QLRCoreSettings>(QLRCoreSettings::fromJSON(b.settings));
  // Limits and strings are put in place before the app is built, so code that runs in its
  // constructor or in applyManifest finds this bundle's values.
  ResourceLimits::setCurrent(settings_->limits);
  statusBarStyle_ = settings_->statusBarStyle;
  VNLocalizable::load(b.strings);
  auto app = std::make_shared<QLRCoreApp>(info, b.features, b.infoPlist);
  app->applyManifest(b.manifest);
  appManager_.addApp(app);
  return true;
}

std::shared_ptr<QLRCore> QLRCore::Instance() { return instanceSlot(); }

// Passing nullopt goes back to the command line.
void QLRCore::TEST_setLaunchArguments(std::optional<QLRCoreLaunchArguments> arguments) {
  testArguments() = std::move(arguments);
}

void QLRCore::TEST_setObserverForNewEngines(std::shared_ptr<QLRCoreObserver> observer) {
  newEngineObserver() = std::move(observer);
}

void QLRCore::start() {
  VEXO_DCHECK_MAIN_THREAD();
  if (started_) return;
  // Set before the app starts, so a call of start() made from within the app's own start does
  // nothing.
  started_ = true;
  if (auto app = appManager_.getFirstApp()) app->start(launchOptions_);
}

void QLRCore::destoryEngine() {
  // This local pointer keeps the core alive to the end of the function, also past the reset. The
  // slot is emptied last, so code that runs while the apps close still gets the engine from
  // Instance().
  auto core = instanceSlot();
  if (!core) return;
  if (core->shortcutServer_) core->shortcutServer_->stop();
  for (const auto& app : core->appManager_.apps()) app->close();
  NSNotificationCenter::defaultCenter().removeObserver(core.get());
  instanceSlot().reset();
}

namespace {
// The last argument tells the observer which way an event came: false for handleSysEvent, true for
// instanceHandleSysEvent.
void notifyObserver(int64_t event, const std::any& object, bool instanceCall) {
  if (auto core = QLRCore::Instance())
    if (auto observer = core->observer()) observer->coreDidReceiveSysEvent(event, object, instanceCall);
}
}  // namespace

void QLRCore::handleSysEvent(int64_t event, const std::any& withObject) {
  // The observer hears of each event first, including those the switch passes over. The engine is
  // looked up only afterwards, so it may be gone by then.
  notifyObserver(event, withObject, false);
  auto core = Instance();
  if (!core) return;
  auto app = core->appManager_.getFirstApp();
  auto& center = NSNotificationCenter::defaultCenter();
  switch (event) {
    case QLRSysEventDidEnterBackground:
      if (app) {
        // The status changes before the plugins are told, so a plugin that asks for it in its
        // callback sees the new one.
        app->setAppStatus(QLRAppStatusBackground);
        app->forEachPlugin([](ZPPlugin& p) { p.onAppEnterBackground(); });
      }
      break;
    case QLRSysEventWillEnterForeground:
      if (app) {
        app->setAppStatus(QLRAppStatusForeground);
        app->forEachPlugin([](ZPPlugin& p) { p.onAppEnterForeground(); });
      }
      break;
    case QLRSysEventOpenURL:
      center.postNotificationName(QLRCoreOpenUrlNotification, nullptr, withObject);
      // The notification goes out with whatever payload came; the mediator is called only when it
      // is really an OpenURLRequest.
      if (auto* request = std::any_cast<OpenURLRequest>(&withObject))
        VNZelityHandleMediator::sharedMediator().handleOpenURL(request->url);
      break;
    case QLRSysEventUniversalLink:
      center.postNotificationName(QLRCoreOpenUniversalLinksNotification, nullptr, withObject);
      if (auto* activity = std::any_cast<NSUserActivity>(&withObject))
        VNZelityHandleMediator::sharedMediator().handleOpenUniversalLink(*activity);
      break;
    default:
      break;
  }
}

void QLRCore::instanceHandleSysEvent(int64_t event, const std::any& withObject) {
  notifyObserver(event, withObject, true);
  auto app = appManager_.getFirstApp();
  if (!app) return;
  // Only these two events ask the plugins to lay out again; others end with the observer.
  if (event == QLRSysEventRotation || event == QLRSysEventFullScreenChanged)
    app->forEachPlugin([](ZPPlugin& p) { p.onNeedLayout(); });
}

void QLRCore::runInMainThread(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }

void QLRCore::syncRunInMainThread(std::function<void()> block) { DispatchQueue::main()->sync(std::move(block)); }

void QLRCore::runInBackgroud(std::function<void()> block) { backgroundQueue()->async(std::move(block)); }

void QLRCore::runInBackgroudConcurrent(std::function<void()> block) { DispatchQueue::global()->async(std::move(block)); }

// This overload leaves the caller's call untouched and copies its arguments.
PageCallAnswer QLRCore::execPageCall(const PageCall& call) { return execPageCallWithArguments(call, call.args); }

PageCallAnswer QLRCore::execPageCall(PageCall&& call) {
  // Takes the arguments out of a call the caller no longer needs, which saves copying a large
  // list. The rest of the call is still read afterwards.
  nlohmann::json arguments = std::move(call.args);
  return execPageCallWithArguments(call, std::move(arguments));
}

// `arguments` are the call's own (`call.args` may have been moved from).
PageCallAnswer QLRCore::execPageCallWithArguments(const PageCall& call, nlohmann::json arguments) {
  VEXO_DCHECK_MAIN_THREAD();
  using AsyncAction = void(NSObject&, const ZPMethod&);
  using SyncAction = ZPSyncResult(NSObject&, const ZPMethod&);
  PageCallAnswer answer;
  auto app = appManager_.getFirstApp();
  if (!app) return {std::string("no app is running"), std::nullopt};
  const QLRFeatureInfo* feature = app->featureInfo(call.feature);  // held by `app`
  if (!feature) return {"unknown feature: " + call.feature, std::nullopt};
  // An action "open" is looked up as the method "open:", the name of a method with one argument.
  std::string selector = call.action + ":";
  MethodRef method = ClassTable::shared().findInstanceMethod(feature->className, selector);
  // A plugin that dispatches by itself takes every action through its entry point, which
  // gets [feature, action, args].
  bool viaEntryPoint = false;
  if (!method) {
    // Tried only when no method has the action's own name, so a named method wins over the entry
    // point.
    selector = call.sync ? "syncExecMethod:" : "execMethod:";
    method = ClassTable::shared().findInstanceMethod(feature->className, selector);
    viaEntryPoint = method != nullptr;
  }
  if (!method) return {"unknown action: " + call.feature + "." + call.action, std::nullopt};
  using EntryAction = bool(NSObject&, const ZPMethod&);
  // The registered signature decides how the method is called: returning a ZPSyncResult makes it
  // synchronous, bool an entry point, and void asynchronous. This follows the method and not
  // call.sync. Another signature is refused, so a page cannot reach an unrelated method just by
  // knowing its name.
  const bool isSync = method->signature == std::type_index(typeid(SyncAction));
  const bool isEntry = method->signature == std::type_index(typeid(EntryAction));
  if (!isSync && !isEntry && method->signature != std::type_index(typeid(AsyncAction)))
    return {"not an action: " + call.feature + "." + call.action, std::nullopt};

  // Placed after the checks above, so a call with an unknown feature or action opens no frame and
  // makes no plugin.
  auto frame = app->openFrame(call.page);
  auto plugin = app->pluginFor(frame, call.feature);
  if (!plugin) return {"cannot make plugin " + feature->className, std::nullopt};

  // The page's own arguments hold the callback id, also when the entry point gets them wrapped.
  const bool hasArray = arguments.is_array();
  // Arguments that are not an array are replaced by null here, and by an empty array when wrapped.
  const ZPMethod pageCommand{hasArray ? std::move(arguments) : nlohmann::json(), call.page};
  std::optional<ZPMethod> wrapped;
  // For feature "F", action "go" and arguments ["cb", 5] the entry point gets ["F", "go", ["cb",
  // 5]]. The arguments are copied, because the error handling below still reads the callback id
  // from pageCommand.
  if (viaEntryPoint)
    wrapped = ZPMethod{
        nlohmann::json::array({call.feature, call.action, hasArray ? pageCommand.arguments : nlohmann::json::array()}),
        call.page};
  const ZPMethod& command = wrapped ? *wrapped : pageCommand;
  try {
    if (isSync) {
      auto result = callMethod<ZPSyncResult, const ZPMethod&>(*method, *plugin, command);
      // A synchronous action without a result leaves syncText empty, which is not an error.
      if (result) answer.syncText = *result;
    } else if (isEntry) {
      auto served = callMethod<bool, const ZPMethod&>(*method, *plugin, command);
      // An entry point answers false for an action it does not know, and the page then gets the
      // same error as for a missing method.
      if (!served || !*served) answer.error = "unknown action: " + call.feature + "." + call.action;
    } else {
      callMethod<void, const ZPMethod&>(*method, *plugin, command);
    }
  } catch (const std::exception& e) {
    // An exception from a plugin ends here and does not reach the caller. Its text goes to the log
    // only; an asynchronous call gets a fixed message through its callback.
    SystemLog::write("action " + call.feature + "." + call.action + " failed: " + e.what());
    if (!call.sync) plugin->toErrorCallback(pageCommand.callbackId(), -100, "unexpected error");
  } catch (...) {
    // Catches thrown values that are not a std::exception, which have no text to log.
    SystemLog::write("action " + call.feature + "." + call.action + " failed");
    if (!call.sync) plugin->toErrorCallback(pageCommand.callbackId(), -100, "unexpected error");
  }
  return answer;
}

// Edges are in the order top, left, bottom, right. A phone with a top inset of 47 and a bottom one
// of 34 gets {47, 0, 34, 0} upright and {0, 47, 21, 47} on its side. Without a bottom inset it
// gets zeros on its side, and a pad keeps its insets in both positions.
UIEdgeInsets QLRCore::windowSafeAreaInsets() const {
  const auto p = Device::current().profile();
  const bool notched = p.safeAreaBottom > 0;
  if (p.idiom == UIUserInterfaceIdiomPad) return {p.safeAreaTop, 0, p.safeAreaBottom, 0};
  if (UIInterfaceOrientationIsLandscape(statusBarOrientation())) {
    // A notched phone on its side keeps the notch's width on both sides and a short home bar.
    return notched ? UIEdgeInsets{0, p.safeAreaTop, 21, p.safeAreaTop} : UIEdgeInsets{};
  }
  return {p.safeAreaTop, 0, p.safeAreaBottom, 0};
}

int64_t QLRCore::statusBarOrientation() const { return UIApplication::sharedApplication()->statusBarOrientation(); }

bool QLRCore::isFullScreen() {
  auto core = Instance();
  return core && core->fullScreen();
}

void QLRCore::setFullScreen(bool value) {
  auto core = Instance();
  if (!core || !core->settings_) return;
  // The settings record holds the current state, so the bundle's value is only the initial one.
  // The delegate is told at each call, also when the value stays the same.
  core->settings_->fullScreen = value;
  if (auto delegate = core->delegate()) delegate->wantsFullScreen(value);
}

int64_t QLRCore::getStatusBarStyle() {
  auto core = Instance();
  return core ? core->statusBarStyle_ : 0;
}

void QLRCore::setStatusBarStyle(int64_t style) {
  if (auto core = Instance()) core->statusBarStyle_ = style;
}

UIEdgeInsets QLRCore::rootViewEdgeInsets() {
  auto core = Instance();
  // A hidden status bar leaves no inset at all; otherwise only the top edge is kept, so content
  // may run to the other three.
  if (!core || UIApplication::sharedApplication()->isStatusBarHidden()) return {};
  return {core->windowSafeAreaInsets().top, 0, 0, 0};
}

void QLRCore::startHttpServerForShortcut() {
  // Made at the first call and used again later; destoryEngine stops it.
  if (!shortcutServer_) shortcutServer_ = std::make_unique<ShortcutServer>();
  shortcutServer_->start();
}
