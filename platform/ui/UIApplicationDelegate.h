/*
 * Defines the calls through which UIApplication tells the app about launch, URLs, shortcuts,
 * activities and life-cycle changes. Those named application differ in their parameter types
 * alone, so an override must match its signature exactly, and declaring one in a subclass hides
 * the others from calls made through that subclass.
 */
#pragma once
// The app delegate protocol. Every operation is optional: the default body answers
// std::nullopt ("not implemented") and the system falls back to its own behaviour.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Done.h"
#include "platform/ui/UIKitTypes.h"

class UIApplication;
class UIWindow;

class UIApplicationDelegate {
 public:
  virtual ~UIApplicationDelegate() = default;

  // application:didFinishLaunchingWithOptions:
  virtual std::optional<bool> application(UIApplication&, const nlohmann::json& /*launchOptions*/) { return std::nullopt; }
  // application:openURL:options:
  virtual std::optional<bool> application(UIApplication&, const std::string& /*url*/, const nlohmann::json& /*options*/) {
    // Passed on by UIApplication::openURL, so its caller can tell a missing implementation from a
    // refusal, which is false.
    return std::nullopt;
  }
  // application:performActionForShortcutItem:completionHandler:
  virtual std::optional<Done> application(UIApplication&, const UIApplicationShortcutItem&,
                                          std::function<void(bool)> /*completionHandler*/) {
    // The completion handler is not called here, so performShortcut has no value to report.
    return std::nullopt;
  }
  // application:continueUserActivity:restorationHandler:
  virtual std::optional<bool> application(UIApplication&, const NSUserActivity&,
                                          std::function<void(std::optional<nlohmann::json>)> /*restorationHandler*/) {
    // The restoration handler stays uncalled too, which leaves restorationHandlerCalled false.
    return std::nullopt;
  }
  // application:supportedInterfaceOrientationsForWindow:
  virtual std::optional<int64_t> application(UIApplication*, UIWindow*) { return std::nullopt; }

  // UIApplication ignores the results of these five and posts the matching notification after the
  // call returns.
  virtual std::optional<Done> applicationDidEnterBackground(UIApplication&) { return std::nullopt; }
  virtual std::optional<Done> applicationWillEnterForeground(UIApplication&) { return std::nullopt; }
  virtual std::optional<Done> applicationWillResignActive(UIApplication&) { return std::nullopt; }
  virtual std::optional<Done> applicationDidBecomeActive(UIApplication&) { return std::nullopt; }
  virtual std::optional<Done> applicationWillTerminate(UIApplication&) { return std::nullopt; }
};
