/*
 * Checks attributed text through its edits and its archive form. One test carries a single string
 * through a chain of changes, each expectation resting on the edits before it; the other encodes,
 * reads back and compares whole values.
 */
#include "platform/graphics/NSAttributedString.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
NSTextAttributes red() { return {NSFontDescription{"DejaVu Sans", 20}, CGColor{1, 0, 0, 1}, NSParagraphStyle{8}}; }
}  // namespace

TEST(NSAttributedStringTest, RunsFollowEditsInUTF16Units) {
  NSAttributedString s("ab\xF0\x9F\x98\x80", red());  // "ab😀": 4 units
  EXPECT_EQ(s.length(), 4u);
  // Splits the red run around unit 1, leaving {0, 1}, {1, 1} and {2, 2}.
  s.setAttributes({}, {1, 1});
  ASSERT_EQ(s.runs().size(), 3u);
  EXPECT_EQ(s.runs()[1].range, (NSRange{1, 1}));
  s.replaceCharactersInRange({4, 0}, "cd");  // takes the emoji's attributes
  EXPECT_EQ(s.string(), "ab\xF0\x9F\x98\x80" "cd");
  EXPECT_EQ(s.runs().back().range, (NSRange{2, 4}));
  // Takes the plain run away with units 0 and 1, so the 4 units left form one red run.
  s.replaceCharactersInRange({0, 2}, "");
  EXPECT_EQ(s.string(), "\xF0\x9F\x98\x80" "cd");
  ASSERT_EQ(s.runs().size(), 1u);
  EXPECT_EQ(s.attributesAtIndex(3), red());
  EXPECT_EQ(s.attributedSubstringFromRange({2, 1}).string(), "c");
}

TEST(NSAttributedStringTest, ArchiveFormRoundTripsAndRefusesOtherValues) {
  NSAttributedString s("hello world", red());
  s.setAttributes({std::nullopt, CGColor{0, 0, 1, 1}, std::nullopt}, {6, 5});
  auto back = NSAttributedString::initWithCoder(s.encodeWithCoder());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  EXPECT_FALSE(NSAttributedString::initWithCoder(nlohmann::json::array()));
  EXPECT_FALSE(NSAttributedString::initWithCoder({{"string", 3}}));
  // Runs past the text are cut to it.
  auto cut = NSAttributedString::initWithCoder({{"string", "ab"}, {"runs", {{{"location", 1}, {"length", 99}}}}});
  ASSERT_TRUE(cut);
  // The run names no attributes and unit 0 has no run, so both units are alike and merge.
  EXPECT_EQ(cut->runs().size(), 1u);
  EXPECT_EQ(cut->runs()[0].range, (NSRange{0, 2}));
}
