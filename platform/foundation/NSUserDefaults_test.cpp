/*
 * Exercises the defaults store through real files in temporary folders. Most checks write with one
 * instance and read with another built on the same path, so a value can only arrive by way of the
 * disk. The last test goes through the shared instance and moves the sandbox home under it.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {

TEST(NSUserDefaultsTest, ValuesSurviveAReloadFromDisk) {
  TempDir dir;
  const std::string path = dir.file("Preferences/standard.json");
  const json values = {{"text", "héllo"}, {"number", 3.5}, {"flag", true}, {"list", {1, "two", nullptr}},
                       {"dict", {{"k", "v"}}}, {"gone", "soon"}};
  {
    // The inner scope ends the writer's life before the file is read again.
    NSUserDefaults defaults(path);
    for (const auto& [key, value] : values.items()) defaults.setObject(key, value);
    defaults.setObject("text", "héllo again");  // overwrite
    defaults.removeObjectForKey("gone");
  }
  NSUserDefaults reloaded(path);
  json expected = values;
  expected["text"] = "héllo again";
  expected.erase("gone");
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(reloaded.objectForKey(key), value) << key;
  EXPECT_EQ(reloaded.objectForKey("gone"), std::nullopt);
  EXPECT_EQ(reloaded.stringForKey("text"), "héllo again");
  // A value of another type reads as absent through stringForKey; 3.5 is not turned into text.
  EXPECT_EQ(reloaded.stringForKey("number"), std::nullopt) << "not a text";
  EXPECT_EQ(reloaded.stringForKey("missing"), std::nullopt);
}

TEST(NSUserDefaultsTest, EveryWriteIsOnDiskAtOnce) {
  TempDir dir;
  const std::string path = dir.file("d.json");
  NSUserDefaults writer(path);
  writer.setObject("k", 1);
  // The temporary instance loads the file in its constructor, so it sees what is on disk and not
  // the writer's memory.
  EXPECT_EQ(NSUserDefaults(path).objectForKey("k"), json(1)) << "seen by a second reader while the first lives";
  writer.removeObjectForKey("k");
  EXPECT_EQ(NSUserDefaults(path).objectForKey("k"), std::nullopt);
}

TEST(NSUserDefaultsTest, AnUnreadableFileStartsEmptyAndIsReplacedOnWrite) {
  TempDir dir;
  const std::string path = dir.file("d.json");
  // The text starts like an object but does not parse, which takes the constructor down its
  // discarded-value path.
  ASSERT_TRUE(writeFileAtomically(path, std::string("{not json")));
  NSUserDefaults defaults(path);
  EXPECT_EQ(defaults.objectForKey("anything"), std::nullopt);
  defaults.setObject("k", "v");
  EXPECT_EQ(NSUserDefaults(path).stringForKey("k"), "v");
}

TEST(NSUserDefaultsTest, InvalidUTF8IsStoredReplacedNotThrown) {
  TempDir dir;
  const std::string path = dir.file("d.json");
  NSUserDefaults defaults(path);
  defaults.setObject("ok", "before");
  // The literal is split because a hex escape takes as many hex digits as follow, and "b" is one
  // of them.
  EXPECT_NO_THROW(defaults.setObject("bad", std::string("a\xff" "b")));
  NSUserDefaults reloaded(path);
  EXPECT_EQ(reloaded.stringForKey("ok"), "before");
  // The byte FF never occurs in UTF-8, so the dump writes U+FFFD in its place, which is EF BF BD.
  // The letters around it stay.
  EXPECT_EQ(reloaded.stringForKey("bad"), "a\xEF\xBF\xBD" "b");
}

TEST(NSUserDefaultsTest, StandardDefaultsFollowTheSandbox) {
  TempDir first, second;
  NSSandbox::setHome(first.path());
  NSUserDefaults::standardUserDefaults().setObject("where", "first");
  NSSandbox::setHome(second.path());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("where"), std::nullopt);
  // Going back builds a new instance from the first folder's file, so this also shows that the
  // value was saved there.
  NSSandbox::setHome(first.path());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("where"), "first");
}

}  // namespace
