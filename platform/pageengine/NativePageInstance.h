#pragma once
// One page of the native page engine: its instance id and the two ways the web side reaches
// it, messages and synchronous module calls. Whoever shows the page sets the handlers.
// Main thread only; the engine owns its instances.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class NativePageInstance {
 public:
  explicit NativePageInstance(std::string instanceId) : instanceId_(std::move(instanceId)) {}

  const std::string& instanceId() const { return instanceId_; }

  // A message posted by a page, with the id of the window it came from.
  using MessageHandler = std::function<void(const nlohmann::json& message, const std::string& originId)>;
  // A synchronous module call with its payload {"targetId", "data", "originId"}; empty for
  // no result.
  using ModuleCallHandler = std::function<std::optional<nlohmann::json>(const nlohmann::json& payload)>;
  void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }
  void setModuleCallHandler(ModuleCallHandler handler) { onModuleCall_ = std::move(handler); }

  void receiveMessage(const nlohmann::json& message, const std::string& originId) const {
    if (onMessage_) onMessage_(message, originId);
  }
  std::optional<nlohmann::json> callModule(const nlohmann::json& payload) const {
    return onModuleCall_ ? onModuleCall_(payload) : std::nullopt;
  }

 private:
  const std::string instanceId_;
  MessageHandler onMessage_;
  ModuleCallHandler onModuleCall_;
};
