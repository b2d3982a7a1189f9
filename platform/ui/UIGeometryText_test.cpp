// The platform's text forms of points and sizes, both ways.
#include "platform/ui/UIGeometryText.h"

#include <gtest/gtest.h>

TEST(UIGeometryTextTest, SizesReadBackFromTheirTextAndOtherTextIsZero) {
  EXPECT_EQ(NSStringFromCGSize(CGSizeMake(10, 20)), "{10, 20}");
  EXPECT_EQ(NSStringFromCGSize(CGSizeMake(0.5, 17.25)), "{0.5, 17.25}");
  EXPECT_EQ(CGSizeFromString("{10, 20}"), CGSizeMake(10, 20));
  // One third has no finite decimal form, so exact equality shows that the text keeps enough
  // digits.
  EXPECT_EQ(CGSizeFromString(NSStringFromCGSize(CGSizeMake(1.0 / 3, 2))), CGSizeMake(1.0 / 3, 2));
  // These fail in turn for having no brace, again no brace, no number after the brace, and no
  // comma.
  for (const char* text : {"", "10, 20", "{a, b}", "{10}"}) EXPECT_EQ(CGSizeFromString(text), CGSizeZero) << text;
  EXPECT_EQ(CGPointFromString(NSStringFromCGPoint(CGPointMake(-3, 4.5))), CGPointMake(-3, 4.5));
}
