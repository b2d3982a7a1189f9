/*
 * Adds a map of forced entries in front of the evictable NSCache store, behind one shared
 * instance. Reads try the map first, while removals and memory warnings clear both stores.
 */
#include "editor/photo/brushes/HXBrushCache.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"

namespace {
std::shared_ptr<HXBrushCache>& shared() {
  // Never destroyed: an editor still on screen when the process ends is destroyed after the
  // statics and drops the cache in its destructor.
  static auto* cache = new std::shared_ptr<HXBrushCache>();
  return *cache;
}
}  // namespace

HXBrushCache::HXBrushCache() {
  // The callback captures a bare this, so the destructor has to unregister it before the object
  // goes.
  NSNotificationCenter::defaultCenter().addObserver(this, UIApplicationDidReceiveMemoryWarningNotification,
                                                    [this](const NSNotification&) { removeAllObjects(); });
}

HXBrushCache::~HXBrushCache() { NSNotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<HXBrushCache> HXBrushCache::share() {
  auto& cache = shared();
  if (!cache) {
    cache = std::make_shared<HXBrushCache>();
    cache->setName("BrushCache");
  }
  return cache;
}

void HXBrushCache::free() {
  auto& cache = shared();
  // Emptied before the reset because another holder may keep the instance alive; its entries go
  // even then.
  if (cache) cache->removeAllObjects();
  cache.reset();
}

void HXBrushCache::setForceObject(std::any object, const std::string& key) { forceCache_[key] = std::move(object); }

std::any HXBrushCache::objectForKey(const std::string& key) {
  // A forced entry hides an ordinary one under the same key without replacing it.
  if (auto forced = forceCache_.find(key); forced != forceCache_.end()) return forced->second;
  return NSCache::objectForKey(key);
}

void HXBrushCache::removeObjectForKey(const std::string& key) {
  // Both stores are cleared, or an ordinary entry hidden by the forced one would reappear.
  forceCache_.erase(key);
  NSCache::removeObjectForKey(key);
}

void HXBrushCache::removeAllObjects() {
  forceCache_.clear();
  NSCache::removeAllObjects();
}
