// Fixed-point coordinate sums: exact for the coordinates of a tree, and a mean rounded once,
// checked against sums and quotients in 113-bit floating point.
#include "plugins/location/VNCoordinateSum.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {
// The double nearest to the mean, through quad precision (exact for these sums).
double quadMean(const std::vector<double>& values) {
  __float128 sum = 0;
  for (double v : values) sum += v;
  return static_cast<double>(sum / static_cast<__float128>(values.size()));
}

double fixedMean(const std::vector<double>& values, int exponent) {
  VNCoordinateSum::Fixed sum = 0;
  for (double v : values) sum += VNCoordinateSum::fixed(v, exponent);
  return VNCoordinateSum::mean(sum, static_cast<int64_t>(values.size()), exponent);
}
}  // namespace

TEST(VNCoordinateSumTest, CoordinatesOfTheTreeAreExactInItsFixedPoint) {
  const int exponent = VNCoordinateSum::exponentFor(180);
  for (double v : {180.0, -180.0, 39.9042, -116.4074, 1e-9, -1e-10, 0.0, std::nextafter(90.0, 0.0)})
    EXPECT_EQ(std::ldexp(static_cast<double>(VNCoordinateSum::fixed(v, exponent)), -exponent), v) << v;
  // Much smaller values round to the nearest unit; values that are no number count nothing.
  EXPECT_EQ(VNCoordinateSum::fixed(std::ldexp(1.0, -exponent - 2), exponent), 0);
  EXPECT_EQ(VNCoordinateSum::fixed(NAN, exponent), 0);
  EXPECT_EQ(VNCoordinateSum::fixed(-INFINITY, exponent), 0);
  // 2^32 terms of the largest value still fit in a sum.
  const VNCoordinateSum::Fixed largest = VNCoordinateSum::fixed(180, exponent);
  EXPECT_GT(largest, 0);
  EXPECT_LT(largest, (static_cast<VNCoordinateSum::Fixed>(1) << 126) >> 32);
}

TEST(VNCoordinateSumTest, TheMeanIsTheExactMeanRoundedOnce) {
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"one value", {39.9042}},
      {"five at one point", std::vector<double>(5, -116.4074)},
      {"a million at one point", std::vector<double>(1000000, 39.9)},
      {"opposite signs", {-179.5, 179.25, 0.125}},
      {"halfway, to even", {1.0, std::nextafter(1.0, 2.0)}},
      {"all zero", {0.0, 0.0}},
  };
  const int exponent = VNCoordinateSum::exponentFor(180);
  for (const auto& c : cases) EXPECT_EQ(fixedMean(c.values, exponent), quadMean(c.values)) << c.name;

  std::mt19937_64 random(3);
  for (int round = 0; round < 2000; ++round) {
    // Spots of every size at every place, a few points to a few thousand.
    const double place = std::uniform_real_distribution<double>(-180, 180)(random);
    const double size = std::pow(10, std::uniform_real_distribution<double>(-9, 2)(random));
    std::uniform_real_distribution<double> offset(-size, size);
    std::vector<double> values(1 + random() % (round % 10 == 0 ? 5000 : 50));
    for (double& v : values) v = std::clamp(place + offset(random), -180.0, 180.0);
    ASSERT_EQ(fixedMean(values, exponent), quadMean(values)) << round;
  }
}
