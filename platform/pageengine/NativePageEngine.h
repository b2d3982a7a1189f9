#pragma once
// The native page engine: the instances that show native-engine pages, each under an id,
// the delivery of messages and synchronous module calls to them, and the component types and
// modules pages make by name (registered at start-up with the class-table name behind each).
// One engine per process (shared()); main thread only, registration at start-up. The engine
// owns its instances until they are destroyed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/NativePageInstance.h"

class NativePageEngine {
 public:
  static NativePageEngine& shared();

  // A new instance under a fresh id ("1", "2", ...).
  std::shared_ptr<NativePageInstance> createInstance();
  std::shared_ptr<NativePageInstance> instance(const std::string& instanceId) const;
  void destroyInstance(const std::string& instanceId);

  // Hands the message to the instance on a later main-queue turn, as the engine's own thread
  // would; false when there is no such instance (then nothing is delivered).
  bool fireMessage(const std::string& instanceId, const nlohmann::json& message, const std::string& originId);
  // The instance's answer to a synchronous module call, at once; empty without an instance
  // or an answer.
  std::optional<nlohmann::json> callNativeModuleSync(const nlohmann::json& payload, const std::string& instanceId);

  // Component types ("barcode") and modules ("mapSearch") by the name pages use; a later
  // registration of a name replaces the earlier.
  void registerComponent(const std::string& name, const std::string& className);
  void registerModule(const std::string& name, const std::string& className);
  std::optional<std::string> componentClass(const std::string& name) const;
  std::optional<std::string> moduleClass(const std::string& name) const;

  // Tests: no instances, ids from 1 again (registrations stay).
  void TEST_reset();

 private:
  std::map<std::string, std::shared_ptr<NativePageInstance>> instances_;
  std::map<std::string, std::string> componentClasses_;
  std::map<std::string, std::string> moduleClasses_;
  int64_t nextId_ = 1;
};
