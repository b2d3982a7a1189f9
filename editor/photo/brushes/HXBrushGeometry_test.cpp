/*
 * Pins the angle convention and the zero answers for infinite input, using points whose results
 * can be worked out by hand.
 */
#include "editor/photo/brushes/HXBrushGeometry.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(HXBrushGeometryTest, AnglesRunClockwiseFromStraightDown) {
  // The four axis directions fix both zero and the turning sense, (10, 10) checks a value between
  // them, and the equal points check the zero-length case.
  const std::pair<CGPoint, double> cases[] = {
      {{0, 10}, 0}, {{10, 0}, 90}, {{0, -10}, 180}, {{-10, 0}, 270}, {{10, 10}, 45}, {{0, 0}, 0}};
  for (const auto& [to, degrees] : cases) EXPECT_NEAR(HXAngleBetweenPoints({0, 0}, to), degrees, 1e-9) << to.x << "," << to.y;
  EXPECT_EQ(HXAngleBetweenPoints({kInf, kInf}, {1, 1}), 0);
}

TEST(HXBrushGeometryTest, MidPointsAndDistances) {
  EXPECT_EQ(HXMidPoint({10, 50}, {30, 51}), CGPointMake(20, 50.5));
  EXPECT_EQ(HXMidPoint({kInf, 0}, {30, 50}), CGPointZero);
  EXPECT_DOUBLE_EQ(HXDistanceBetweenPoints({0, 0}, {3, 4}), 5);
  EXPECT_EQ(HXDistanceBetweenPoints({0, kInf}, {3, 4}), 0);
}

}  // namespace
