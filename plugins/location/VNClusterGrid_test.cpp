// The cluster lookup grid against a scan of every centre, where longitude columns widen
// (next to the poles) and wrap (across the date line).
#include "plugins/location/VNClusterGrid.h"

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
