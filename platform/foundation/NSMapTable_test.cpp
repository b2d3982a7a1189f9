/*
 * Checks that the map finds a value only through the very key object it was stored under and
 * forgets it once that object is gone.
 */
#include "platform/foundation/NSMapTable.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Key {};

TEST(NSMapTableTest, EntriesVanishWithTheirKeysAndKeysCompareByIdentity) {
  NSMapTable<Key, std::string> table;
  auto a = std::make_shared<Key>(), b = std::make_shared<Key>();
  table.setObject(std::make_shared<std::string>("a"), a);
  table.setObject(std::make_shared<std::string>("b"), b);
  EXPECT_EQ(*table.objectForKey(a), "a");
  EXPECT_EQ(table.objectForKey(std::make_shared<Key>()), nullptr) << "an equal but other key finds nothing";
  // This was the only strong reference, so the entry expires and count() purges it.
  a.reset();
  EXPECT_EQ(table.count(), 1u);
  EXPECT_EQ(table.keys(), std::vector<std::shared_ptr<Key>>{b});
  table.setObject(nullptr, b);
  EXPECT_EQ(table.count(), 0u);
}

}  // namespace
