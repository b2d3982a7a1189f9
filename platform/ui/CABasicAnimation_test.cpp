// Basic animations on the hand-driven clock: linear, there and back, repeated, then done.
#include "platform/ui/CABasicAnimation.h"

#include <gtest/gtest.h>

TEST(CABasicAnimationTest, AutoReversingRepeatedSweep) {
  auto a = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  a->setFromValue(0);
  a->setToValue(234);
  a->setDuration(3);
  a->setAutoreverses(true);
  a->setRepeatCount(2);
  a->setBeginTime(10);
  struct Case {
    double time;
    std::optional<double> value;
  };
  for (const auto& c : std::vector<Case>{{9, std::nullopt}, {10, 0.0}, {11.5, 117.0}, {13, 234.0}, {14.5, 117.0},
                                         {16, 0.0}, {17.5, 117.0}, {21.9, 234 * 0.1 / 3}, {22, std::nullopt}}) {
    auto v = a->valueAtTime(c.time);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.time;
    if (v) {
      EXPECT_NEAR(*v, *c.value, 1e-9) << c.time;
    }
  }
  EXPECT_TRUE(a->isFinishedAt(22));
  EXPECT_FALSE(a->isFinishedAt(21.9));
}

TEST(CABasicAnimationTest, OneWayOnceByDefault) {
  auto a = CABasicAnimation::animationWithKeyPath("opacity");
  a->setFromValue(1);
  a->setToValue(0);
  a->setDuration(2);
  EXPECT_EQ(a->valueAtTime(1), 0.5);
  EXPECT_FALSE(a->valueAtTime(2));
  a->setDuration(0);
  EXPECT_EQ(a->duration(), 0.25);
}
