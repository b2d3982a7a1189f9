// Basic animations' timing: linear, there and back, repeated, then done.
#include "platform/ui/CABasicAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Chains progressAt and valueAt directly, so it tests the timing without valueAtTime's model value
// or cumulative rounds. It expects a number; a path would make std::get throw.
std::optional<double> numberAt(const CABasicAnimation& a, double elapsed) {
  auto progress = a.progressAt(elapsed);
  if (!progress) return std::nullopt;
  auto value = a.valueAt(*progress);
  return value ? std::optional<double>(std::get<double>(*value)) : std::nullopt;
}
}  // namespace

TEST(CABasicAnimationTest, AutoReversingRepeatedSweep) {
  auto a = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  a->setFromValue(0.0);
  a->setToValue(234.0);
  a->setDuration(3);
  a->setAutoreverses(true);
  a->setRepeatCount(2);
  // 3 s there and 3 s back make a 6 s round, and two rounds make 12 s.
  EXPECT_DOUBLE_EQ(a->activeDuration(), 12);
  struct Case {
    double elapsed;
    std::optional<double> value;
  };
  // At 11.9 s the second round is 5.9 s in, 0.1 s before its end, so progress is 0.1 / 3 and the
  // value 7.8. At exactly 12 s the run is already over.
  for (const auto& c : std::vector<Case>{{-1, std::nullopt}, {0, 0.0}, {1.5, 117.0}, {3, 234.0}, {4.5, 117.0},
                                         {6, 0.0}, {7.5, 117.0}, {11.9, 234 * 0.1 / 3}, {12, std::nullopt}}) {
    auto v = numberAt(*a, c.elapsed);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.elapsed;
    if (v) {
      EXPECT_NEAR(*v, *c.value, 1e-9) << c.elapsed;
    }
  }
}

TEST(CABasicAnimationTest, OneWayOnceByDefault) {
  auto a = CABasicAnimation::animationWithKeyPath("opacity");
  a->setFromValue(1.0);
  a->setToValue(0.0);
  a->setDuration(2);
  EXPECT_EQ(numberAt(*a, 1), 0.5);
  // The end is not part of the run, so there is no value at 2 s rather than the final 0.
  EXPECT_FALSE(numberAt(*a, 2));
  a->setDuration(0);
  EXPECT_EQ(a->duration(), 0.25);
}

TEST(CABasicAnimationTest, RepeatsEndlesslyAndCumulativeRoundsCarryOn) {
  struct Case {
    double elapsed;
    double value;
  };
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  spin->setToValue(2 * M_PI);
  spin->setDuration(1);
  spin->setCumulative(true);
  spin->setRepeatCount(HUGE_VALF);
  EXPECT_TRUE(std::isinf(spin->activeDuration()));
  // No start value: each round turns from the model's turn (here a quarter) to the full
  // turn, 1.5 pi, and every round carries on from where the last ended.
  const double quarter = M_PI / 2, round = 1.5 * M_PI;
  // At 1000.75 s, 1000 rounds are complete and the next is three quarters done, so the start has
  // moved by 1000.75 rounds.
  for (const auto& c : std::vector<Case>{{0, quarter}, {0.25, quarter + round / 4}, {1.5, quarter + round * 1.5},
                                         {1000.75, quarter + round * 1000.75}}) {
    auto v = spin->valueAtTime(c.elapsed, M_PI / 2);
    ASSERT_TRUE(v) << c.elapsed;
    // The values reach several thousand here, hence a wider tolerance than in the sweep test.
    EXPECT_NEAR(std::get<double>(*v), c.value, 1e-6) << c.elapsed;
  }
  // Not cumulative, each of three rounds starts over; then the run is over.
  auto sweep = CABasicAnimation::animationWithKeyPath("opacity");
  sweep->setFromValue(0.0);
  sweep->setToValue(10.0);
  sweep->setDuration(2);
  sweep->setRepeatCount(3);
  // 3 s is halfway through round 1 and gives 5 again; 5.5 s is 1.5 s into round 2, three quarters
  // of the way.
  for (const auto& c : std::vector<Case>{{1, 5}, {3, 5}, {5.5, 7.5}}) {
    auto v = sweep->valueAtTime(c.elapsed, std::nullopt);
    ASSERT_TRUE(v) << c.elapsed;
    EXPECT_DOUBLE_EQ(std::get<double>(*v), c.value) << c.elapsed;
  }
  EXPECT_FALSE(sweep->valueAtTime(6, std::nullopt));
  sweep->setCumulative(true);
  // The same moment as the 7.5 above, now with two earlier rounds of 10 added.
  EXPECT_DOUBLE_EQ(std::get<double>(*sweep->valueAtTime(5.5, std::nullopt)), 27.5);
}
