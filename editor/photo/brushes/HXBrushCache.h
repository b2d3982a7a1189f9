#pragma once
// The brushes' shared cache ("BrushCache"): pictures, patterns and textures several strokes
// use. Forced entries are never evicted; ordinary ones may be. A memory warning empties both.
// Made on first share(), dropped by free(). Main thread only.
#include <map>
#include <memory>

#include "platform/foundation/NSCache.h"

class HXBrushCache : public NSCache {
 public:
  static std::shared_ptr<HXBrushCache> share();
  // Empties the shared cache and drops it; the next share() makes a new one.
  static void free();

  void setForceObject(std::any object, const std::string& key);
  // The forced entry first, then the evictable one; empty when neither.
  std::any objectForKey(const std::string& key) override;
  void removeObjectForKey(const std::string& key) override;
  void removeAllObjects() override;
  size_t TEST_forcedCount() const { return forceCache_.size(); }

  HXBrushCache();
  ~HXBrushCache() override;

 private:
  std::map<std::string, std::any> forceCache_;
};
