/*
 * Checks fits limited by width and by height, and a ratio without area. The bounds starting at
 * (10, 20) show that the origin is added: y = 20 + (100 - 50) / 2 = 45.
 */
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"

#include <gtest/gtest.h>

TEST(AVMakeRectWithAspectRatioInsideRect, FitsTheRatioCentredInTheBounds) {
  struct Case {
    CGSize ratio;
    CGRect bounds, expected;
  } cases[] = {
      {{1200, 800}, {{0, 0}, {375, 812}}, {{0, 281}, {375, 250}}},
      {{800, 1200}, {{0, 0}, {375, 812}}, {{0, 124.75}, {375, 562.5}}},
      {{2, 1}, {{10, 20}, {100, 100}}, {{10, 45}, {100, 50}}},
      {{1, 1}, {{0, 0}, {300, 100}}, {{100, 0}, {100, 100}}},
      {{0, 5}, {{0, 0}, {100, 60}}, {{50, 30}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const CGRect r = AVMakeRectWithAspectRatioInsideRect(c.ratio, c.bounds);
    EXPECT_EQ(r, c.expected) << c.ratio.width << "x" << c.ratio.height;
  }
}
