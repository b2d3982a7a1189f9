/*
 * Links a manager to the storage in both directions, doing nothing for a null one.
 */
#include "platform/graphics/NSTextStorage.h"

#include "platform/graphics/NSLayoutManager.h"

void NSTextStorage::addLayoutManager(const std::shared_ptr<NSLayoutManager>& manager) {
  if (!manager) return;
  managers_.push_back(manager);
  manager->setTextStorage(weak_from_this().lock());
}
