/*
 * Keeps one shared store per domain in a process-wide map and the active store in a slot beside
 * it, both guarded by managerMutex. The slot is null until activeStorageWithDomain fills it.
 * Callers share ownership, so a store they hold outlives TEST_reset.
 */
#include "platform/core/storage/StorageManager.h"

#include "platform/core/storage/QLRStorage.h"
#include "platform/foundation/NSSandbox.h"

namespace {
std::mutex managerMutex;
std::map<std::string, std::shared_ptr<QLRStorage>>& stores() {
  static std::map<std::string, std::shared_ptr<QLRStorage>> all;
  return all;
}
std::shared_ptr<QLRStorage>& active() {
  static std::shared_ptr<QLRStorage> store;
  return store;
}
}  // namespace

std::shared_ptr<QLRStorage> StorageManager::storageWithDomain(const std::string& domain) {
  std::lock_guard lock(managerMutex);
  auto& store = stores()[domain];
  if (!store) store = std::make_shared<QLRStorage>(domain, NSSandbox::library() + "/LocalStorage");
  return store;
}

std::shared_ptr<QLRStorage> StorageManager::activeStorageWithDomain(const std::string& domain) {
  // Runs before the lock is taken, because it locks managerMutex itself and that mutex is not
  // recursive.
  auto store = storageWithDomain(domain);
  std::lock_guard lock(managerMutex);
  active() = store;
  return store;
}

std::shared_ptr<QLRStorage> StorageManager::activeStorage() {
  std::lock_guard lock(managerMutex);
  return active();
}

bool StorageManager::serializeStorageWithDomain(const std::string& domain) {
  // The manager's lock is free again here, so writing one store does not hold up lookups of
  // others.
  return storageWithDomain(domain)->serialize();
}

void StorageManager::TEST_reset() {
  std::lock_guard lock(managerMutex);
  stores().clear();
  active().reset();
}
