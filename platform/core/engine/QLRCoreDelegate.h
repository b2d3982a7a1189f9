#pragma once
// What the engine asks of the app about the status bar, full screen and home indicator.
// Every operation is optional: the default body answers std::nullopt ("not implemented") and
// the core falls back to its own behaviour. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/Done.h"

class QLRCoreDelegate {
 public:
  virtual ~QLRCoreDelegate() = default;

  virtual std::optional<bool> getStatusBarHidden() { return std::nullopt; }
  virtual std::optional<Done> setStatusBarHidden(bool) { return std::nullopt; }
  virtual std::optional<int64_t> getStatusBarStyle() { return std::nullopt; }
  virtual std::optional<Done> setStatusBarStyle(int64_t) { return std::nullopt; }
  virtual std::optional<Done> wantsFullScreen(bool) { return std::nullopt; }
  virtual std::optional<Done> setHomeIndicatorAutoHidden(bool) { return std::nullopt; }

  // Operations the app shell leaves to the core.
  virtual std::optional<Done> setStatusBarBackground(const std::string& /*cssColor*/) { return std::nullopt; }
  virtual std::optional<Done> closeCore() { return std::nullopt; }
  virtual std::optional<Done> closeSplashScreen() { return std::nullopt; }
  virtual std::optional<Done> settingLoadEnd() { return std::nullopt; }
};
