#include "plugins/location/VNMapMarkerArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Record {
  std::string text = "a text too long for the string's own room";
  double values[8] = {};
};
}  // namespace

TEST(VNMapMarkerArenaTest, ObjectsShareTheRoomAndKeepItUntilTheLastGoes) {
  auto arena = std::make_shared<VNMapMarkerArena>(64 * sizeof(Record));
  std::weak_ptr<VNMapMarkerArena> watch = arena;
  std::vector<std::shared_ptr<Record>> records;
  for (int i = 0; i < 16; ++i) records.push_back(VNMapMarkerArena::make<Record>(arena));
  for (const auto& r : records) EXPECT_TRUE(arena->holds(r.get()));
  EXPECT_NE(records[0].get(), records[1].get());
  arena.reset();
  std::weak_ptr<Record> last = records.back();
  records.pop_back();
  EXPECT_FALSE(watch.expired());  // held by the records still alive
  records.clear();
  EXPECT_FALSE(watch.expired());  // and by a weak reference to the last one's control block
  last.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(VNMapMarkerArenaTest, PastItsRoomOrWithoutAnArenaObjectsGoOnTheHeap) {
  auto arena = std::make_shared<VNMapMarkerArena>(sizeof(Record));
  std::vector<std::shared_ptr<Record>> records;
  // The room is rounded up to whole huge pages: fill it, then one more.
  while (records.empty() || arena->holds(records.back().get()))
    records.push_back(VNMapMarkerArena::make<Record>(arena));
  EXPECT_FALSE(arena->holds(records.back().get()));
  for (auto& r : records) r->text += "!";
  EXPECT_EQ(records.back()->text.back(), '!');
  auto plain = VNMapMarkerArena::make<Record>(nullptr);
  EXPECT_FALSE(arena->holds(plain.get()));
  records.clear();  // the heap object goes back to the heap, the others to the arena
}

// Objects made one at a time fill one arena, then the next; a full one lives on with its objects.
TEST(VNMapMarkerArenaTest, RoomForObjectsOneAtATimeMovesToAFreshArenaWhenFull) {
  std::shared_ptr<VNMapMarkerArena> current;
  std::vector<std::shared_ptr<Record>> records;
  const auto makeOne = [&] {
    records.push_back(VNMapMarkerArena::make<Record>(VNMapMarkerArena::roomFor(current, 256)));
  };
  makeOne();
  ASSERT_TRUE(current);
  const std::weak_ptr<VNMapMarkerArena> first = current;
  for (int i = 0; i < 1000000 && current == first.lock(); ++i) makeOne();
  ASSERT_NE(current, first.lock());
  EXPECT_TRUE(current->holds(records.back().get()));  // the one that did not fit went to the new arena
  EXPECT_FALSE(first.expired());
  for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_TRUE(first.lock()->holds(records[i].get())) << i;
  records.pop_back();
  current.reset();
  records.clear();
  EXPECT_TRUE(first.expired());
}
