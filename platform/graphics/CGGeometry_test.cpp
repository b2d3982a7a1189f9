/*
 * Checks the rect and transform functions against values worked out by hand, with weight on the
 * edge cases: touching edges, negative sizes, rects that lie apart and a transform without an
 * inverse.
 */
#include "platform/graphics/CGGeometry.h"

#include <gtest/gtest.h>

namespace {
// Compares with a tolerance because rotations leave rounding errors: the computed cosine of a
// quarter turn is not exactly 0, so == would fail.
void expectRect(const CGRect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.origin.x, x, 1e-9);
  EXPECT_NEAR(r.origin.y, y, 1e-9);
  EXPECT_NEAR(r.size.width, w, 1e-9);
  EXPECT_NEAR(r.size.height, h, 1e-9);
}
}  // namespace

TEST(CGGeometry, RectFunctions) {
  auto a = CGRectMake(0, 0, 100, 50), b = CGRectMake(50, 25, 100, 100);
  expectRect(CGRectIntersection(a, b), 50, 25, 50, 25);
  expectRect(CGRectUnion(a, b), 0, 0, 150, 125);
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(200, 0, 10, 10))));
  EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(100, 0, 10, 10)));  // touching edges only
  expectRect(CGRectInset(a, 10, 5), 10, 5, 80, 40);
  expectRect(CGRectOffset(a, 5, -5), 5, -5, 100, 50);
  expectRect(CGRectStandardize(CGRectMake(10, 10, -10, -20)), 0, -10, 10, 20);
  expectRect(CGRectIntegral(CGRectMake(0.5, 0.2, 10, 10)), 0, 0, 11, 11);
  EXPECT_TRUE(CGRectContainsPoint(a, {0, 0}));
  EXPECT_FALSE(CGRectContainsPoint(a, {100, 10}));
  EXPECT_TRUE(CGRectContainsRect(a, CGRectMake(10, 10, 10, 10)));
  EXPECT_DOUBLE_EQ(CGRectGetMidX(b), 100);
  EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 5)));
}

TEST(CGGeometry, TransformsComposeAndInvert) {
  auto t = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(10, 0));
  auto p = CGPointApplyAffineTransform({1, 1}, t);
  // (1, 1) is doubled to (2, 2) and then moved to (12, 2); moving first would give x = 22.
  EXPECT_DOUBLE_EQ(p.x, 12);
  EXPECT_DOUBLE_EQ(p.y, 2);
  auto back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  // A quarter turn maps x onto y (clockwise on a top-left screen).
  auto r = CGPointApplyAffineTransform({1, 0}, CGAffineTransformMakeRotation(M_PI / 2));
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
  // The turn takes (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0 and the sides
  // swap.
  expectRect(CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20), CGAffineTransformMakeRotation(M_PI / 2)), -20, 0, 20, 10);
  auto singular = CGAffineTransformMakeScale(0, 1);
  EXPECT_EQ(CGAffineTransformInvert(singular), singular);
  // Translate applies before the existing transform.
  auto s = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 5, 0);
  EXPECT_DOUBLE_EQ(CGPointApplyAffineTransform({0, 0}, s).x, 10);
}
