#pragma once
// The reflection bridge: pages reach registered native classes and objects by name, through
// text keys into this plugin's object table ("native_1", "native_2", ... from one process-wide
// counter). Every action is synchronous and runs on the core's thread; tracking, forwarded
// protocol methods and blocks may run on any thread (one lock guards the table and the
// per-page index). Owned by the app, one per page.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class NSBlock;
class NSInvocation;
class QLRCoreAppFrame;

class ZPInvocation : public ZPPlugin {
 public:
  ~ZPInvocation() override;

  // ---- actions ----
  ZPSyncResult import(const ZPMethod& command);
  ZPSyncResult __inheritList(const ZPMethod& command);
  ZPSyncResult __newObject(const ZPMethod& command);
  ZPSyncResult __Instance(const ZPMethod& command);
  ZPSyncResult invoke(const ZPMethod& command);
  ZPSyncResult __execStatic(const ZPMethod& command);
  ZPSyncResult __exec(const ZPMethod& command);
  ZPSyncResult __vexoSetAttribute(const ZPMethod& command);
  ZPSyncResult __vexoGetAttribute(const ZPMethod& command);
  ZPSyncResult implements(const ZPMethod& command);
  ZPSyncResult currentWebview(const ZPMethod& command);
  ZPSyncResult getWebviewById(const ZPMethod& command);
  ZPSyncResult __release(const ZPMethod& command);
  ZPSyncResult __execCFunction(const ZPMethod& command);
  ZPSyncResult __loadDylib(const ZPMethod& command);
  ZPSyncResult getAttribute(const ZPMethod& command);
  ZPSyncResult setAttribute(const ZPMethod& command);

  // ---- the bridge's own operations (any thread) ----
  // NO for a quickrun app's page whose address (its web engine's page URL) is not "file:".
  bool frameCanInvocate() const;
  // Tracks under `key`, or under a new "native_%d" key; nothing for nil or a refused gate.
  std::optional<std::string> __trackObject(std::shared_ptr<NSObject> object, std::optional<std::string> key = std::nullopt);
  void trackFrameObject(const std::string& key, const std::shared_ptr<NSObject>& frame);
  std::shared_ptr<NSObject> objectForKey(const std::string& key) const;
  size_t objectCount() const;
  static nlohmann::json toJsBaseType(nlohmann::json value);
  // {"type": "object", "className", "value": new key}; null when the gate refuses.
  nlohmann::json toJsObjectType(const std::shared_ptr<NSObject>& object);
  static std::string fixClassName(const std::string& className);
  static nlohmann::json getMethodList(const std::string& className, bool classMethods);
  nlohmann::json __object(const std::string& key, const std::string& selector, const nlohmann::json& args);
  void __setArgument(const nlohmann::json& list, NSInvocation& invocation);
  nlohmann::json __getReturnInvocation(const NSInvocation& invocation);
  // The number's bytes in a declared type ("c" ... "d"); nothing for another type.
  static std::optional<std::vector<uint8_t>> JSNumberValue2PtrAlloc(const nlohmann::json& number, const std::string& type);
  // Script values as native objects: collections, texts, numbers, NSNull.
  static std::shared_ptr<NSObject> objectFromJSON(const nlohmann::json& value);
  // Text as valid UTF-8 (invalid bytes replaced).
  static std::string lossyText(const std::string& text);

 private:
  nlohmann::json callClassMethod(const ZPMethod& command, bool metaSignature, bool& raised);
  std::shared_ptr<NSBlock> makeBlock(std::string encoding, std::string callbackId);
  void doFrameClose(const NSObject* frame);
  // The frame's web view in the object form, tracked for its page; null without one.
  nlohmann::json webviewObject(const std::shared_ptr<QLRCoreAppFrame>& frame);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<NSObject>> objTable_;  // guarded by mutex_
  std::map<std::string, std::weak_ptr<NSObject>> fastFrameIndexs_;  // key -> its page's frame; guarded by mutex_
  bool observerFrameClose_ = false;                            // guarded by mutex_
};

void registerZPInvocation(ClassTable& table);
