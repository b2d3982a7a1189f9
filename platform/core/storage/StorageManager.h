#pragma once
// Key-value stores, one per domain (an app id). Any thread may call; stores live for the
// process once made.
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QLRStorage;

class StorageManager {
 public:
  // The domain's store, made on first use in the sandbox's Library/LocalStorage.
  static std::shared_ptr<QLRStorage> storageWithDomain(const std::string& domain);
  // Makes the domain's store the active one and answers it.
  static std::shared_ptr<QLRStorage> activeStorageWithDomain(const std::string& domain);
  static std::shared_ptr<QLRStorage> activeStorage();
  static bool serializeStorageWithDomain(const std::string& domain);
  // Drops every store (a test starting anew).
  static void TEST_reset();
};
