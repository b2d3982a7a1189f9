#pragma once
// The native page engine: the instances that show native-engine pages, each under an id,
// and the delivery of messages and synchronous module calls to them. One engine per process
// (shared()); main thread only. The engine owns its instances until they are destroyed.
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

  // Tests: no instances, ids from 1 again.
  void TEST_reset();

 private:
  std::map<std::string, std::shared_ptr<NativePageInstance>> instances_;
  int64_t nextId_ = 1;
};
