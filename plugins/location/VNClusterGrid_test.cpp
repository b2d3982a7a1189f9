// The cluster lookup grid against a scan of every centre, where longitude columns widen
// (next to the poles) and wrap (across the date line); the bounds over boxes of points.
#include "plugins/location/VNClusterGrid.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {
// Greedy clustering of the points with moving centres; `fast` looks through the grid.
std::vector<int64_t> cluster(const std::vector<CLLocationCoordinate2D>& points, double distance, bool fast) {
  VNClusterGrid grid(distance);
  std::vector<CLLocationCoordinate2D> centres;
  std::vector<int64_t> counts, joined;
  for (const auto& p : points) {
    int64_t found = -1;
    if (fast) {
      found = grid.firstWithin(p, centres);
    } else {
      for (size_t i = 0; i < centres.size() && found < 0; ++i)
        if (CLLocationDistanceBetween(p, centres[i]) < distance) found = static_cast<int64_t>(i);
    }
    joined.push_back(found);
    if (found < 0) {
      grid.add(static_cast<int32_t>(centres.size()), p);
      centres.push_back(p);
      counts.push_back(1);
      continue;
    }
    const double n = static_cast<double>(counts[found]++);
    const CLLocationCoordinate2D old = centres[found];
    centres[found] = {(n * old.latitude + p.latitude) / (n + 1), (n * old.longitude + p.longitude) / (n + 1)};
    grid.move(static_cast<int32_t>(found), old, centres[found]);
  }
  return joined;
}
}  // namespace

TEST(VNClusterGridTest, FindsWhatAScanOfEveryCentreFinds) {
  std::mt19937 random(11);
  struct Set {
    const char* name;
    double latitude, longitude, spread, distance;
  };
  const std::vector<Set> sets = {{"at the pole", 89.5, 0, 0.5, 30000}, {"south pole", -89.9, 40, 0.1, 3000},
                                 {"date line", 0, 180, 0.02, 500},     {"wide", 0, 0, 80, 2000000},
                                 {"half the world apart", 0, 0, 90, 21000000}};
  for (const auto& s : sets) {
    SCOPED_TRACE(s.name);
    std::uniform_real_distribution<double> offset(-s.spread, s.spread);
    std::vector<CLLocationCoordinate2D> points;
    for (int i = 0; i < 1000; ++i) {
      double lon = s.longitude + offset(random);
      if (lon > 180) lon -= 360;
      points.push_back({std::clamp(s.latitude + offset(random), -90.0, 90.0), lon});
    }
    EXPECT_EQ(cluster(points, s.distance, true), cluster(points, s.distance, false));
  }
}

TEST(VNClusterGridTest, NoDistanceJoinsNothing) {
  VNClusterGrid grid(0);
  grid.add(0, {1, 1});
  EXPECT_EQ(grid.firstWithin({1, 1}, {{1, 1}}), -1);
  VNClusterGrid notANumber(std::nan(""));
  notANumber.add(0, {1, 1});
  EXPECT_EQ(notANumber.firstWithin({1, 1}, {{1, 1}}), -1);
}

// The box bounds hold for every pair of points drawn from boxes (and pairs of boxes) of every
// size and place, the poles, the equator and the date line included.
TEST(VNClusterGridTest, BoxBoundsHoldForEveryPointOfTheBox) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 3000; ++round) {
    const double height = std::pow(10, -6 + 8 * unit(random)), width = std::pow(10, -6 + 8.5 * unit(random));
    const double south = std::clamp(-90 + 180 * unit(random), -90.0, 90 - std::min(height, 180.0));
    const double west = -180 + 360 * unit(random);
    const BoundingBox box{south, west, std::min(90.0, south + height), west + width};
    const double farthest = VNClusterGrid::farthestWithin(box);
    const CLLocationCoordinate2D outside{std::clamp(box.minX - 1 + 2 * unit(random), -90.0, 90.0),
                                        west - 2 + 4 * unit(random)};
    const double nearest = VNClusterGrid::nearestTo(outside, box);
    // A second box somewhere near the first, on the same side of the date line or across it.
    const double otherHeight = std::pow(10, -6 + 8 * unit(random)) * unit(random);
    const double otherSouth = std::clamp(box.minX - 2 * height + 4 * height * unit(random), -90.0, 90.0);
    const double otherWest = west - 2 * width + 4 * width * unit(random);
    const BoundingBox other{otherSouth, otherWest, std::min(90.0, otherSouth + otherHeight),
                            otherWest + std::pow(10, -6 + 8 * unit(random))};
    const double between = VNClusterGrid::farthestBetween(box, other);
    for (int pair = 0; pair < 20; ++pair) {
      const auto inBox = [&] {
        return CLLocationCoordinate2D{box.minX + (box.maxX - box.minX) * unit(random),
                                      box.minY + (box.maxY - box.minY) * unit(random)};
      };
      const CLLocationCoordinate2D a = inBox(), b = inBox();
      ASSERT_LE(CLLocationDistanceBetween(a, b), farthest * (1 + 1e-9) + 1e-9) << round;
      ASSERT_GE(CLLocationDistanceBetween(outside, a) * (1 + 1e-9) + 1e-9, nearest) << round;
      const CLLocationCoordinate2D c{other.minX + (other.maxX - other.minX) * unit(random),
                                     other.minY + (other.maxY - other.minY) * unit(random)};
      ASSERT_LE(CLLocationDistanceBetween(a, c), between * (1 + 1e-9) + 1e-9) << round;
      ASSERT_LE(CLLocationDistanceBetween(c, a), between * (1 + 1e-9) + 1e-9) << round;
    }
  }
}

TEST(VNClusterGridTest, ABoxIsApartFromEarlierCentresOnlyWhenNoneCanReachIt) {
  const double distance = 1000;
  VNClusterGrid grid(distance);
  const BoundingBox box{39.9, 116.4, 39.901, 116.401};
  const double degree = kCLLocationEarthRadius * 3.141592653589793 / 180;
  // Due south of the box's south edge: 990 m and 1010 m off.
  const std::vector<CLLocationCoordinate2D> centres = {{39.9 - 1010 / degree, 116.4005}, {39.9 - 990 / degree, 116.4005}};
  grid.add(0, centres[0]);
  grid.add(1, centres[1]);
  EXPECT_TRUE(grid.noneNearBefore(1, box, centres));
  EXPECT_FALSE(grid.noneNearBefore(2, box, centres));
  EXPECT_TRUE(grid.surelyJoins(VNClusterGrid::farthestWithin(box)));
  EXPECT_FALSE(grid.surelyJoins(VNClusterGrid::farthestWithin({39.9, 116.4, 39.91, 116.4})));
  EXPECT_FALSE(VNClusterGrid(0).surelyJoins(0));
  EXPECT_EQ(VNClusterGrid::farthestWithin({91, 0, 92, 1}), INFINITY);
  // A centre 850 m due south of a 100 m box is in reach of all of it; of a box 850 m wide it is not.
  const BoundingBox centre{39.9 - 850 / degree, 116.4005, 39.9 - 850 / degree, 116.4005};
  EXPECT_TRUE(grid.surelyJoins(VNClusterGrid::farthestBetween(box, centre)));
  EXPECT_FALSE(grid.surelyJoins(VNClusterGrid::farthestBetween({39.9, 116.4, 39.9, 116.41}, centre)));
}
