/*
 * Checks the shared brush cache through its public calls: forced entries against a count limit, a
 * memory warning, and free followed by share. The tests use the process-wide instance, so each one
 * ends by freeing it.
 */
#include "editor/photo/brushes/HXBrushCache.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"

namespace {

class HXBrushCacheTest : public ::testing::Test {
 protected:
  // Without this, entries and the count limit of 2 set by one test would carry over into the next.
  void TearDown() override { HXBrushCache::free(); }
};

TEST_F(HXBrushCacheTest, ForcedEntriesComeFirstAndSurviveTheLimit) {
  auto cache = HXBrushCache::share();
  EXPECT_EQ(cache->name(), "BrushCache");
  EXPECT_EQ(HXBrushCache::share(), cache);
  cache->setCountLimit(2);
  cache->setForceObject(std::string("forced"), "HXMosaicBrushImageColor");
  // The same key now lives in both stores, which lets the next check show which one answers.
  cache->setObject(std::string("evictable"), "HXMosaicBrushImageColor");
  EXPECT_EQ(std::any_cast<std::string>(cache->objectForKey("HXMosaicBrushImageColor")), "forced");
  // With the earlier evictable entry these make four ordinary entries against a limit of 2, so the
  // older ones have to go.
  for (const char* key : {"a", "b", "c"}) cache->setObject(std::string(key), key);
  EXPECT_FALSE(cache->objectForKey("a").has_value()) << "the oldest evictable entry went";
  EXPECT_TRUE(cache->objectForKey("c").has_value());
  EXPECT_TRUE(cache->objectForKey("HXMosaicBrushImageColor").has_value()) << "forced entries stay";
  cache->removeObjectForKey("HXMosaicBrushImageColor");
  EXPECT_FALSE(cache->objectForKey("HXMosaicBrushImageColor").has_value()) << "removed from both";
}

TEST_F(HXBrushCacheTest, AMemoryWarningEmptiesBothKinds) {
  auto cache = HXBrushCache::share();
  cache->setForceObject(1, "HXBlurryBrushImageColor");
  cache->setObject(2, "ChalkImage");
  NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification);
  EXPECT_FALSE(cache->objectForKey("HXBlurryBrushImageColor").has_value());
  EXPECT_FALSE(cache->objectForKey("ChalkImage").has_value());
  // The warning empties the cache but does not drop it, so holders keep a usable pointer.
  EXPECT_EQ(HXBrushCache::share(), cache) << "the instance stays";
}

TEST_F(HXBrushCacheTest, FreeThenShareGivesANewEmptyCache) {
  auto cache = HXBrushCache::share();
  cache->setForceObject(1, "HXSmearBrushImage");
  std::weak_ptr<HXBrushCache> old = cache;
  // The local reference goes first; otherwise it would keep the instance alive and the weak
  // pointer could not expire.
  cache.reset();
  HXBrushCache::free();
  EXPECT_TRUE(old.expired());
  auto fresh = HXBrushCache::share();
  EXPECT_EQ(fresh->name(), "BrushCache");
  EXPECT_FALSE(fresh->objectForKey("HXSmearBrushImage").has_value());
}

}  // namespace
