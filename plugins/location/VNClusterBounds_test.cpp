// The distance bounds over boxes of points, next to the poles, the equator and the date line.
#include "plugins/location/VNClusterBounds.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

// The box bounds hold for every pair of points drawn from boxes (and pairs of boxes) of every
// size and place, the poles, the equator and the date line included.
TEST(VNClusterBoundsTest, BoxBoundsHoldForEveryPointOfTheBox) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 3000; ++round) {
    const double height = std::pow(10, -6 + 8 * unit(random)), width = std::pow(10, -6 + 8.5 * unit(random));
    const double south = std::clamp(-90 + 180 * unit(random), -90.0, 90 - std::min(height, 180.0));
    const double west = -180 + 360 * unit(random);
    const BoundingBox box{south, west, std::min(90.0, south + height), west + width};
    const double farthest = VNClusterBounds::farthestBetween(box, box);
    // A second box somewhere near the first, on the same side of the date line or across it.
    const double otherHeight = std::pow(10, -6 + 8 * unit(random)) * unit(random);
    const double otherSouth = std::clamp(box.minX - 2 * height + 4 * height * unit(random), -90.0, 90.0);
    const double otherWest = west - 2 * width + 4 * width * unit(random);
    const BoundingBox other{otherSouth, otherWest, std::min(90.0, otherSouth + otherHeight),
                            otherWest + std::pow(10, -6 + 8 * unit(random))};
    const double between = VNClusterBounds::farthestBetween(box, other);
    for (int pair = 0; pair < 20; ++pair) {
      const auto inBox = [&] {
        return CLLocationCoordinate2D{box.minX + (box.maxX - box.minX) * unit(random),
                                      box.minY + (box.maxY - box.minY) * unit(random)};
      };
      const CLLocationCoordinate2D a = inBox(), b = inBox();
      ASSERT_LE(CLLocationDistanceBetween(a, b), farthest * (1 + 1e-9) + 1e-9) << round;
      const CLLocationCoordinate2D c{other.minX + (other.maxX - other.minX) * unit(random),
                                     other.minY + (other.maxY - other.minY) * unit(random)};
      ASSERT_LE(CLLocationDistanceBetween(a, c), between * (1 + 1e-9) + 1e-9) << round;
      ASSERT_LE(CLLocationDistanceBetween(c, a), between * (1 + 1e-9) + 1e-9) << round;
    }
  }
}

TEST(VNClusterBoundsTest, ABoxJoinsOnlyWhenEveryPointIsSurelyCloserThanTheDistance) {
  const double distance = 1000;
  VNClusterBounds bounds(distance);
  const BoundingBox box{39.9, 116.4, 39.901, 116.401};
  const double degree = kCLLocationEarthRadius * 3.141592653589793 / 180;
  EXPECT_TRUE(bounds.surelyJoins(VNClusterBounds::farthestTermBetween(box, box)));
  const BoundingBox tall{39.9, 116.4, 39.91, 116.4}, beyondThePole{91, 0, 92, 1};
  EXPECT_FALSE(bounds.surelyJoins(VNClusterBounds::farthestTermBetween(tall, tall)));
  EXPECT_FALSE(VNClusterBounds(0).surelyJoins(0));
  EXPECT_FALSE(VNClusterBounds(std::nan("")).surelyJoins(0));
  EXPECT_EQ(VNClusterBounds::farthestBetween(beyondThePole, beyondThePole), INFINITY);
  // A centre 850 m due south of a 100 m box is in reach of all of it; of a box 850 m wide it is not.
  const BoundingBox centre{39.9 - 850 / degree, 116.4005, 39.9 - 850 / degree, 116.4005};
  EXPECT_TRUE(bounds.surelyJoins(VNClusterBounds::farthestTermBetween(box, centre)));
  EXPECT_FALSE(bounds.surelyJoins(VNClusterBounds::farthestTermBetween({39.9, 116.4, 39.9, 116.41}, centre)));
}
