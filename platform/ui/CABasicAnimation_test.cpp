// Basic animations' timing: linear, there and back, repeated, then done.
#include "platform/ui/CABasicAnimation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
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
  EXPECT_DOUBLE_EQ(a->activeDuration(), 12);
  struct Case {
    double elapsed;
    std::optional<double> value;
  };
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
  EXPECT_FALSE(numberAt(*a, 2));
  a->setDuration(0);
  EXPECT_EQ(a->duration(), 0.25);
}
