/*
 * Keeps JSON values by key under one mutex; reads hand back a copy, or JSON null for an unknown
 * key.
 */
#include "platform/core/engine/QLRCore.h"

nlohmann::json QLRCore::getItemForKey(const std::string& key) const {
  std::lock_guard lock(itemsMutex_);
  auto found = items_.find(key);
  return found == items_.end() ? nlohmann::json() : found->second;
}

void QLRCore::setItem(const nlohmann::json& item, const std::string& forKey) {
  std::lock_guard lock(itemsMutex_);
  items_[forKey] = item;
}
