/*
 * Exercises the store through its public calls against real files, each test in a temporary folder
 * of its own. TempDir is declared first, so it is destroyed after the stores that use it.
 * Persistence is checked by opening another store on the same domain and folder, and contents()
 * puts a store on one line so that values and key order are compared together.
 */
#include "platform/core/storage/QLRStorage.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

namespace {

using Keys = std::vector<std::string>;

// "key=value" for every item in key order, as one line.
std::string contents(QLRStorage& store) {
  auto keys = store.getAllKeys();
  // An unreadable store and a listed key without a value each leave their own mark, so neither
  // passes for an empty store.
  if (!keys) return "(unreadable)";
  std::string out;
  for (const auto& key : *keys) out += (out.empty() ? "" : " ") + key + "=" + store.getItem(key).value_or("(missing)");
  return out;
}

TEST(QLRStorageTest, ItemsAndKeyOrderSurviveReopeningTheFile) {
  TempDir dir;
  {
    QLRStorage store("app.one", dir.path());
    EXPECT_TRUE(store.setItem("zebra", "1"));
    EXPECT_TRUE(store.setItem("apple", "2"));
    EXPECT_TRUE(store.setItemPersistent("mango", "3"));
    EXPECT_TRUE(store.setItem("zebra", "changed"));  // keeps its place
    EXPECT_TRUE(store.removeItem("apple"));
    EXPECT_TRUE(store.setItem("apple", "back"));     // a new key again: last
    EXPECT_EQ(contents(store), "zebra=changed mango=3 apple=back");
  }
  QLRStorage reopened("app.one", dir.path());
  EXPECT_EQ(contents(reopened), "zebra=changed mango=3 apple=back");
  EXPECT_EQ(reopened.length(), 3);
  EXPECT_EQ(QLRStorage("app.two", dir.path()).length(), 0) << "another domain, another file";
}

TEST(QLRStorageTest, ASecondStoreOnTheSameFileSeesCommittedWrites) {
  TempDir dir;
  // Both have the same domain and folder and so the same file; a reader working from a private
  // copy taken earlier would miss the write and the clear.
  QLRStorage writer("d", dir.path()), reader("d", dir.path());
  writer.setItem("k", "v");
  EXPECT_EQ(reader.getItem("k"), "v");
  writer.clear();
  EXPECT_EQ(reader.getItem("k"), std::nullopt);
}

TEST(QLRStorageTest, ValuesAreKeptByteForByte) {
  TempDir dir;
  // The explicit length 10 counts nul, the zero byte and inside (3 + 1 + 6); without it the string
  // would end after 3. The empty value must come back as an empty text, not as a missing item.
  const std::string values[] = {"", "plain", "é ✓ 漢字", std::string("nul\0inside", 10), "'; DROP TABLE items; --",
                                std::string(100000, 'x')};
  {
    QLRStorage store("bytes", dir.path());
    for (size_t i = 0; i < std::size(values); ++i) ASSERT_TRUE(store.setItem("k" + std::to_string(i), values[i]));
  }
  QLRStorage store("bytes", dir.path());
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(store.getItem("k" + std::to_string(i)), values[i]) << i;
}

TEST(QLRStorageTest, LengthKeysRemoveAndClear) {
  TempDir dir;
  QLRStorage store("d", dir.path());
  EXPECT_EQ(store.length(), 0);
  EXPECT_EQ(store.getAllKeys(), Keys{});
  for (const char* key : {"a", "b", "c"}) store.setItem(key, key);
  EXPECT_EQ(store.length(), 3);
  EXPECT_EQ(store.getAllKeys(), (Keys{"a", "b", "c"}));
  EXPECT_TRUE(store.removeItem("b"));
  EXPECT_TRUE(store.removeItem("not-there")) << "removing a missing key is no failure";
  EXPECT_EQ(store.getAllKeys(), (Keys{"a", "c"}));
  EXPECT_EQ(store.getItem("b"), std::nullopt);
  EXPECT_TRUE(store.clear());
  EXPECT_EQ(store.length(), 0);
  EXPECT_EQ(store.getAllKeys(), Keys{});
  EXPECT_TRUE(store.serialize());
}

TEST(QLRStorageTest, ThreadsWritingAtOnceLoseNothing) {
  TempDir dir;
  QLRStorage store("d", dir.path());
  constexpr int kThreads = 8, kPerThread = 50;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Thread and index make each of the 8 * 50 = 400 keys unique, so a lost write shows as a
        // missing key or a short length.
        const std::string key = std::to_string(t) + "-" + std::to_string(i);
        if (!store.setItem(key, "v" + key) || store.getItem(key) != "v" + key) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(store.length(), kThreads * kPerThread);
  QLRStorage reopened("d", dir.path());
  EXPECT_EQ(reopened.getItem("7-49"), "v7-49");
}

TEST(QLRStorageTest, CallbacksGetTheAnswer) {
  TempDir dir;
  QLRStorage store("d", dir.path());
  std::vector<std::optional<std::string>> heard;
  auto record = [&](const std::optional<std::string>& v) { heard.push_back(v); };
  store.setItem("k", "v", record);
  store.getItem("k", record);
  store.getItem("missing", record);
  store.removeItem("k", record);
  // Compared straight after the calls, so the callbacks must have run by then. Setting answers the
  // stored value, removing answers nullopt.
  EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"v", "v", std::nullopt, std::nullopt}));
}

TEST(QLRStorageTest, DomainsBecomeSafeFileNamesInTheRoot) {
  TempDir dir;
  struct Case {
    const char* domain;
    const char* file;
  };
  // Letters, dots and hyphens stay; the other characters here become an underscore and two hex
  // digits, so / (0x2F) gives _2F and a space (0x20) gives _20. With no separator left, ../up
  // stays inside the root.
  const Case cases[] = {
      {"com.example-app", "localStorage_com.example-app.sqlite"},
      {"../up", "localStorage_.._2Fup.sqlite"},
      {"a b/c", "localStorage_a_20b_2Fc.sqlite"},
  };
  for (const auto& c : cases) {
    QLRStorage store(c.domain, dir.path());
    EXPECT_EQ(store.filePath(), dir.path() + "/" + c.file) << c.domain;
    EXPECT_TRUE(store.setItem("k", "v")) << c.domain;
  }
}

TEST(QLRStorageTest, AStoreThatCannotOpenAnswersFailure) {
  TempDir dir;
  // A plain file stands where the root folder should be, so the store's file cannot be made.
  ASSERT_TRUE(writeFileAtomically(dir.file("not-a-folder"), std::string("x")));
  QLRStorage store("d", dir.file("not-a-folder"));
  EXPECT_FALSE(store.setItem("k", "v"));
  EXPECT_EQ(store.getItem("k"), std::nullopt);
  EXPECT_EQ(store.getAllKeys(), std::nullopt);
  // A length of 0 and a missing item look the same as in an empty store; among the reads only
  // getAllKeys tells failure apart.
  EXPECT_EQ(store.length(), 0);
  EXPECT_FALSE(store.clear());
  // Moved to a usable folder, it works.
  store.setRootPath(dir.file("ok"));
  EXPECT_TRUE(store.setItem("k", "v"));
  EXPECT_EQ(store.getItem("k"), "v");
}

}  // namespace
