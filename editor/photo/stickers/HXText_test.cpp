/*
 * These tests check that a text keeps its string, layout data and used rectangle through encoding
 * and decoding, and that foreign input is refused. One goes through real archive bytes, the others
 * hand the encoded value straight to initWithCoder.
 */
#include "editor/photo/stickers/HXText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"

TEST(HXTextTest, NewTextHoldsTheNullRectangle) {
  HXText text;
  EXPECT_TRUE(CGRectIsNull(text.usedRect()));
  EXPECT_FALSE(text.attributedText());
  EXPECT_TRUE(HXText::supportsSecureCoding());
}

TEST(HXTextTest, ArchivedTextRestoresExactlyThroughAKeyedArchive) {
  HXText text;
  text.setAttributedText(NSAttributedString("Hi there", {NSFontDescription{"DejaVu Sans", 35}, CGColor{1, 1, 1, 1}}));
  text.setLayoutData(HXTextLayoutData{2, 0.18, UIColor{0, 0, 0, 1}, {CGRectMake(0, 0, 120.5, 43)}, CGSizeMake(300, 43)});
  // The width differs from the 120.5 in the layout data, so mixing up the two rectangles would
  // show.
  text.setUsedRect(CGRectMake(0, 0, 120.25, 43));
  auto bytes = archivedDataWithRootObject(text.encodeWithCoder(), true);
  ASSERT_TRUE(bytes);
  // The class list names the one class that the archive's root may have.
  auto root = unarchivedObjectOfClasses({HXText::kClassName}, bytes.value());
  ASSERT_TRUE(root) << root.error().localizedDescription();
  auto back = HXText::initWithCoder(root.value());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->usedRect(), text.usedRect());
  EXPECT_EQ(back->attributedText(), text.attributedText());
  EXPECT_EQ(back->layoutData(), text.layoutData());
}

TEST(HXTextTest, ArchivedNullRectangleStaysNullAndOtherClassesAreRefused) {
  auto back = HXText::initWithCoder(HXText().encodeWithCoder());
  ASSERT_TRUE(back);
  EXPECT_TRUE(CGRectIsNull(back->usedRect()));
  // Decoding fails on a wrong class name, and below on a value that is no object at all.
  EXPECT_FALSE(HXText::initWithCoder({{"$class", "HXStickerItem"}}));
  EXPECT_FALSE(HXText::initWithCoder("text"));
}
