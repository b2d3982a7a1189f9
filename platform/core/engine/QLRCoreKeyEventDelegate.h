#pragma once
// A window's hardware keys. QLRCoreKeyEventHandler is what a page's plugin adopts to hear of
// them; QLRCoreKeyEventDelegate, owned by the frame (keyEventDelegate), holds the handlers
// weakly, asks them in the order they were added whether one consumes a key, and tells them
// when the page has loaded. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Key types as the core numbers them.
inline constexpr int64_t QLRCoreKeyTypeBack = 0;
inline constexpr int64_t QLRCoreKeyTypeMenu = 1;

class QLRCoreKeyEventHandler {
 public:
  virtual ~QLRCoreKeyEventHandler() = default;
  virtual bool canHandleKeyEvent(const std::string& keyEventName) = 0;
  // True when the handler consumed the key: the core then does nothing of its own.
  virtual bool handleKeyEvent(int64_t keyType, const nlohmann::json& args) = 0;
  // The window's page has finished loading.
  virtual void handleWebviewLoaded() = 0;
};

class QLRCoreKeyEventDelegate {
 public:
  // Added once; a handler that is gone is skipped.
  void addDelegate(const std::shared_ptr<QLRCoreKeyEventHandler>& delegate);
  void removeDelegate(const QLRCoreKeyEventHandler* delegate);
  // Asks the handlers in order until one consumes the key.
  bool handleKeyEvent(int64_t keyType, const nlohmann::json& args);
  void handleWebviewLoaded();
  size_t count() const;

 private:
  std::vector<std::shared_ptr<QLRCoreKeyEventHandler>> live();
  std::vector<std::weak_ptr<QLRCoreKeyEventHandler>> delegates_;
};
