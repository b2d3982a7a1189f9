/*
 * Keeps page instances by id and class names by registered name, and passes messages and module
 * calls on to the instances. Both kinds of call look the id up first, so a destroyed instance is
 * no longer reached. Messages wait for a later main-queue turn, while module calls run before the
 * caller gets control back. The maps and the counter have no lock and rely on use from one thread.
 */
#include "platform/pageengine/NativePageEngine.h"

#include "platform/foundation/DispatchQueue.h"

NativePageEngine& NativePageEngine::shared() {
  static NativePageEngine engine;
  return engine;
}

std::shared_ptr<NativePageInstance> NativePageEngine::createInstance() {
  // The counter only goes up until TEST_reset(), so an old id cannot reach a newer page.
  auto made = std::make_shared<NativePageInstance>(std::to_string(nextId_++));
  instances_[made->instanceId()] = made;
  return made;
}

std::shared_ptr<NativePageInstance> NativePageEngine::instance(const std::string& instanceId) const {
  auto found = instances_.find(instanceId);
  return found == instances_.end() ? nullptr : found->second;
}

void NativePageEngine::destroyInstance(const std::string& instanceId) {
  auto found = instances_.find(instanceId);
  if (found == instances_.end()) return;
  // This copy keeps the instance alive after erase(). It leaves the map before its components go,
  // so a lookup made during their removal finds nothing.
  auto gone = found->second;
  instances_.erase(found);
  gone->removeAllComponents();
}

void NativePageEngine::registerComponent(const std::string& name, const std::string& className) {
  componentClasses_[name] = className;
}

void NativePageEngine::registerModule(const std::string& name, const std::string& className) {
  moduleClasses_[name] = className;
}

namespace {
std::optional<std::string> lookup(const std::map<std::string, std::string>& classes, const std::string& name) {
  auto found = classes.find(name);
  return found == classes.end() ? std::nullopt : std::optional<std::string>(found->second);
}
}  // namespace

std::optional<std::string> NativePageEngine::componentClass(const std::string& name) const {
  return lookup(componentClasses_, name);
}

std::optional<std::string> NativePageEngine::moduleClass(const std::string& name) const {
  return lookup(moduleClasses_, name);
}

bool NativePageEngine::fireMessage(const std::string& instanceId, const nlohmann::json& message,
                                   const std::string& originId) {
  auto target = instance(instanceId);
  if (!target) return false;
  // Held weakly: an instance destroyed meanwhile gets nothing.
  DispatchQueue::main()->async([weak = std::weak_ptr<NativePageInstance>(target), message, originId] {
    if (auto live = weak.lock()) live->receiveMessage(message, originId);
  });
  // True means queued, not received: the instance can still go before its turn.
  return true;
}

std::optional<nlohmann::json> NativePageEngine::callNativeModuleSync(const nlohmann::json& payload,
                                                                     const std::string& instanceId) {
  auto target = instance(instanceId);
  return target ? target->callModule(payload) : std::nullopt;
}

void NativePageEngine::TEST_reset() {
  // Unlike destroyInstance(), this does not call removeAllComponents().
  instances_.clear();
  nextId_ = 1;
}
