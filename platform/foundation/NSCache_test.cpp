/*
 * Walks one cache through eviction, replacement and removal, each step relying on the order of use
 * left by the steps before.
 */
#include "platform/foundation/NSCache.h"

#include <gtest/gtest.h>

namespace {

TEST(NSCacheTest, TheLeastRecentlyUsedEntryGoesPastTheLimit) {
  NSCache cache;
  cache.setName("Shapes");
  EXPECT_EQ(cache.name(), "Shapes");
  cache.setCountLimit(2);
  cache.setObject(1, "a");
  cache.setObject(2, "b");
  EXPECT_EQ(std::any_cast<int>(cache.objectForKey("a")), 1);  // "a" is now the latest used
  // The order is now b, a, so with a limit of 2 adding "c" drops "b", although "a" was stored
  // first.
  cache.setObject(3, "c");
  EXPECT_FALSE(cache.objectForKey("b").has_value());
  EXPECT_TRUE(cache.objectForKey("a").has_value());
  cache.setObject(4, "a");
  EXPECT_EQ(std::any_cast<int>(cache.objectForKey("a")), 4) << "a key holds one entry";
  EXPECT_EQ(cache.TEST_count(), 2u);
  cache.removeObjectForKey("a");
  EXPECT_FALSE(cache.objectForKey("a").has_value());
  cache.removeAllObjects();
  EXPECT_EQ(cache.TEST_count(), 0u);
}

}  // namespace
