#include "platform/pageengine/NativePageEngine.h"

#include "platform/foundation/DispatchQueue.h"

NativePageEngine& NativePageEngine::shared() {
  static NativePageEngine engine;
  return engine;
}

std::shared_ptr<NativePageInstance> NativePageEngine::createInstance() {
  auto made = std::make_shared<NativePageInstance>(std::to_string(nextId_++));
  instances_[made->instanceId()] = made;
  return made;
}

std::shared_ptr<NativePageInstance> NativePageEngine::instance(const std::string& instanceId) const {
  auto found = instances_.find(instanceId);
  return found == instances_.end() ? nullptr : found->second;
}

void NativePageEngine::destroyInstance(const std::string& instanceId) { instances_.erase(instanceId); }

bool NativePageEngine::fireMessage(const std::string& instanceId, const nlohmann::json& message,
                                   const std::string& originId) {
  auto target = instance(instanceId);
  if (!target) return false;
  // Held weakly: an instance destroyed meanwhile gets nothing.
  DispatchQueue::main()->async([weak = std::weak_ptr<NativePageInstance>(target), message, originId] {
    if (auto live = weak.lock()) live->receiveMessage(message, originId);
  });
  return true;
}

std::optional<nlohmann::json> NativePageEngine::callNativeModuleSync(const nlohmann::json& payload,
                                                                     const std::string& instanceId) {
  auto target = instance(instanceId);
  return target ? target->callModule(payload) : std::nullopt;
}

void NativePageEngine::TEST_reset() {
  instances_.clear();
  nextId_ = 1;
}
