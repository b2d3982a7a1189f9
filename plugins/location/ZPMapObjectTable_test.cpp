/*
 * Checks the table against a sorted map driven by the same random steps, then its refusals and its
 * walk over map views. Entries and lookups are compared with each other as well, since they rest
 * on two arrays that an insert or erase has to change together.
 */
#include "plugins/location/ZPMapObjectTable.h"

#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapMarker.h"

namespace {
// The table's contents as a sorted map, through both its entries and its lookups.
std::map<std::string, NSObject*> contentsOf(const ZPMapObjectTable& table) {
  std::map<std::string, NSObject*> out;
  for (const auto& entry : table.entries()) {
    // Finding each listed entry by its UUID shows that its slot still names the right index.
    EXPECT_EQ(table.find(entry.uuid), entry.object) << entry.uuid;
    EXPECT_TRUE(out.emplace(entry.uuid, entry.object.get()).second) << "twice: " << entry.uuid;
  }
  return out;
}
}  // namespace

// Random inserts and erases, against a map doing the same: every lookup, hit or miss, agrees,
// through growth and the slots moved back after each erase.
TEST(ZPMapObjectTableTest, AgreesWithASortedMapThroughInsertsAndErases) {
  ZPMapObjectTable table;
  std::map<std::string, NSObject*> expected;
  // Keeps erased objects alive, so no address is used twice and comparing raw pointers stays
  // meaningful.
  std::vector<std::shared_ptr<NSObject>> objects;
  // A fixed seed makes a failure repeatable.
  std::mt19937 random(3);
  for (int step = 0; step < 20000; ++step) {
    // Few keys, so erases often hit and probe runs form and break.
    const std::string uuid = "k" + std::to_string(random() % 3000);
    // Two steps in three insert, so the table fills up while erases keep breaking its probe runs.
    if (random() % 3) {
      objects.push_back(std::make_shared<NSObject>());
      const bool fresh = expected.emplace(uuid, objects.back().get()).second;
      EXPECT_EQ(table.insert(uuid, objects.back()), fresh) << uuid;
    } else {
      const auto found = expected.find(uuid);
      const auto erased = table.erase(uuid);
      EXPECT_EQ(erased.get(), found == expected.end() ? nullptr : found->second) << uuid;
      if (found != expected.end()) expected.erase(found);
    }
    EXPECT_EQ(table.contains(uuid), expected.count(uuid) == 1) << uuid;
    // The full comparison walks the whole table, so it runs once in 1000 steps.
    if (step % 1000 == 0) {
      EXPECT_EQ(contentsOf(table), expected);
    }
  }
  EXPECT_EQ(contentsOf(table), expected);
  // Emptying the table entry by entry exercises the move of the last entry down to the final one.
  for (const auto& [uuid, object] : expected) EXPECT_EQ(table.erase(uuid).get(), object);
  EXPECT_TRUE(table.entries().empty());
  EXPECT_FALSE(table.find("k1"));
}

TEST(ZPMapObjectTableTest, KeepsTheFirstObjectAndRefusesNone) {
  ZPMapObjectTable table;
  auto first = std::make_shared<NSObject>();
  EXPECT_FALSE(table.contains("a"));
  EXPECT_FALSE(table.erase("a"));
  EXPECT_FALSE(table.insert("a", nullptr));
  EXPECT_TRUE(table.insert("a", first));
  EXPECT_FALSE(table.insert("a", std::make_shared<NSObject>()));
  EXPECT_EQ(table.find("a"), first);
  EXPECT_EQ(table.entries().size(), 1u);
}

TEST(ZPMapObjectTableTest, WalksTheMapViewsInUUIDOrder) {
  ZPMapObjectTable table;
  for (const char* uuid : {"m2", "k1", "m10", "m1", "k2"}) {
    std::shared_ptr<NSObject> object;
    if (uuid[0] == 'm')
      object = std::make_shared<ZPMAMapView>();
    else
      object = std::make_shared<ZPMapMarker>();
    table.insert(uuid, object);
  }
  // The last entry, "k2", fills the gap at the front, and its map view flag has to move with it.
  table.erase("m2");
  std::vector<std::string> order;
  for (const auto& [uuid, view] : table.mapViewsByUUID()) {
    EXPECT_EQ(table.find(uuid), view);
    order.push_back(uuid);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"m1", "m10"}));
}
