#pragma once
// The storage feature: a persistent key-value store of texts, one per app, kept by the
// core's StorageManager. Pages reach it synchronously (direct actions, or SyncexecMethod:
// with a sub-action name) and asynchronously (callback-id actions). At app start it imports
// a store left by an older version of the app. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class QLRStorage;

class ZPNStorage : public ZPPlugin {
 public:
  const std::string& domain() const { return domain_; }
  void setDomain(std::string domain) { domain_ = std::move(domain); }

  // ---- synchronous actions ----
  ZPSyncResult SyncexecMethod(const ZPMethod& command);
  ZPSyncResult getLength(const ZPMethod& command);
  ZPSyncResult getItem(const ZPMethod& command);
  ZPSyncResult setItem(const ZPMethod& command);
  ZPSyncResult removeItem(const ZPMethod& command);
  ZPSyncResult clear(const ZPMethod& command);
  ZPSyncResult key(const ZPMethod& command);
  ZPSyncResult getAllKeys(const ZPMethod& command);

  // ---- sub-actions, by parameter array ----
  ZPSyncResult JSNStorage_getLength(const nlohmann::json& params);
  ZPSyncResult JSNStorage_getItem(const nlohmann::json& params);
  ZPSyncResult JSNStorage_setItem(const nlohmann::json& params);
  ZPSyncResult JSNStorage_removeItem(const nlohmann::json& params);
  ZPSyncResult JSNStorage_clear(const nlohmann::json& params);
  ZPSyncResult JSNStorage_key(const nlohmann::json& params);
  // The value (slot 1's key) as text, or "null:".
  std::string JSNStorage_getItemAsync(const nlohmann::json& arguments);
  bool JSNStorage_setItemAsync(const nlohmann::json& arguments);
  bool JSNStorage_removeItemASync(const nlohmann::json& arguments);

  // ---- asynchronous actions ----
  void getItemAsync(const ZPMethod& command);
  void setItemAsync(const ZPMethod& command);
  void removeItemAsync(const ZPMethod& command);
  void clearAsync(const ZPMethod& command);
  void getAllKeysAsync(const ZPMethod& command);

  // ---- hooks ----
  void onAppStarted(const nlohmann::json& options) override;
  void onAppClose() override;
  void onAppEnterBackground() override {}

  std::shared_ptr<QLRStorage> getStorage() const;
  void migrateStorage();
  // The key of "egarotsn": the bundle's "legacyStorageKey" setting; empty when not set.
  std::optional<std::string> getAESKey() const;
  std::string getStorageFilePath() const;

 private:
  bool answersLessThanTwo(const ZPMethod& command);
  void answerFailed(const std::string& callbackId);

  std::string domain_;
};

void registerZPNStorage(ClassTable& table);
