/*
 * Checks the time arithmetic on small fractions whose results can be worked out by hand. Equality
 * between times ignores the timescale, so tests that care how a result is written compare the
 * value and timescale fields separately. The special times and the half-open ranges have tests of
 * their own.
 */
#include "platform/media/CMTime.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(CMTimeTest, InvalidInfiniteAndZeroTimescale) {
  EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMake(5, 0)));
  EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
  EXPECT_TRUE(std::isinf(CMTimeGetSeconds(kCMTimePositiveInfinity)));
  EXPECT_TRUE(CMTIME_IS_POSITIVE_INFINITY(CMTimeAdd(kCMTimePositiveInfinity, CMTimeMake(1, 1))));
  EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeAdd(kCMTimeInvalid, CMTimeMake(1, 1))));
  // Infinity is stored with value 0, so this holds only if the flag is looked at before the
  // numbers.
  EXPECT_GT(kCMTimePositiveInfinity, CMTimeMake(1LL << 40, 1));
  EXPECT_LT(kCMTimeInvalid, kCMTimeZero);
  EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeMakeWithSeconds(NAN, 600)));
}

TEST(CMTimeTest, ArithmeticAcrossTimescalesIsExact) {
  const CMTime a = CMTimeMake(1, 25), b = CMTimeMake(1, 30);
  const CMTime sum = CMTimeAdd(a, b);
  // 150 is the least common multiple of 25 and 30, giving 6 + 5 ticks.
  EXPECT_EQ(sum.timescale, 150);
  EXPECT_EQ(sum.value, 11);
  // 512/12800 is 1/25. The difference is written in 12800ths, yet equals 24/25.
  EXPECT_EQ(CMTimeSubtract(CMTimeMake(1, 1), CMTimeMake(512, 12800)), CMTimeMake(24, 25));
  EXPECT_EQ(CMTimeMultiplyByRatio(CMTimeMake(10, 1), 1, 2), CMTimeMake(5, 1));
  EXPECT_EQ(CMTimeConvertScale(CMTimeMake(1, 3), 600).value, 200);
  EXPECT_EQ(CMTimeMultiply(CMTimeMake(1, 30), 30), CMTimeMake(1, 1));
}

// Timescales that divide one another, that do not, finer and coarser: the value and the
// timescale each result is written in.
TEST(CMTimeTest, ConversionsAndSumsKeepTheirTimescales) {
  // The expected values show rounding to the nearest tick on either side of zero: -2/3 in 1000ths
  // is -666.67 and becomes -667, and 599/600 in whole seconds becomes 1. 5/44100 goes exactly into
  // the tenfold scale as 50.
  const struct {
    CMTime time;
    int32_t timescale;
    int64_t value;
  } conversions[] = {
      {CMTimeMake(1, 3), 600, 200},       {CMTimeMake(-7, 3), 600, -1400}, {CMTimeMake(1, 3), 1000, 333},
      {CMTimeMake(2, 3), 1000, 667},      {CMTimeMake(-2, 3), 1000, -667}, {CMTimeMake(599, 600), 1, 1},
      {CMTimeMake(5, 44100), 441000, 50},
  };
  for (const auto& c : conversions) {
    const CMTime converted = CMTimeConvertScale(c.time, c.timescale);
    EXPECT_EQ(converted.timescale, c.timescale) << c.time.value << "/" << c.time.timescale;
    EXPECT_EQ(converted.value, c.value) << c.time.value << "/" << c.time.timescale << " in " << c.timescale;
  }
  // In the first two rows one timescale divides the other, so the finer is kept: 1/100 is
  // 441/44100, plus 1 makes 442. In the third neither does, and 441000 is the least common
  // multiple: 441 + 10 = 451. The last has 6 - 5 = 1 over 150.
  const struct {
    CMTime a, b;
    int64_t value;
    int32_t timescale;
  } sums[] = {
      {CMTimeMake(1, 100), CMTimeMake(1, 44100), 442, 44100},
      {CMTimeMake(1, 44100), CMTimeMake(3, 100), 1324, 44100},
      {CMTimeMake(1, 1000), CMTimeMake(1, 44100), 451, 441000},
      {CMTimeMake(1, 25), CMTimeMake(-1, 30), 1, 150},
  };
  for (const auto& c : sums) {
    const CMTime sum = CMTimeAdd(c.a, c.b);
    EXPECT_EQ(sum.timescale, c.timescale) << c.a.timescale << " + " << c.b.timescale;
    EXPECT_EQ(sum.value, c.value) << c.a.timescale << " + " << c.b.timescale;
  }
}

TEST(CMTimeTest, RangesContainIntersectAndEnd) {
  const CMTimeRange r = CMTimeRangeMake(CMTimeMake(2, 1), CMTimeMake(3, 1));
  EXPECT_EQ(CMTimeRangeGetEnd(r), CMTimeMake(5, 1));
  EXPECT_TRUE(CMTimeRangeContainsTime(r, CMTimeMake(2, 1)));
  // The range covers 2 up to but not including 5, so its own end is outside.
  EXPECT_FALSE(CMTimeRangeContainsTime(r, CMTimeMake(5, 1)));
  const CMTimeRange cut = CMTimeRangeGetIntersection(r, CMTimeRangeMake(kCMTimeZero, CMTimeMake(4, 1)));
  EXPECT_EQ(cut.start, CMTimeMake(2, 1));
  EXPECT_EQ(cut.duration, CMTimeMake(2, 1));
  // An infinite duration makes the end infinite too, through CMTimeAdd.
  const CMTimeRange everything{kCMTimeZero, kCMTimePositiveInfinity};
  EXPECT_TRUE(CMTIME_IS_POSITIVE_INFINITY(CMTimeRangeGetEnd(everything)));
  EXPECT_FALSE(CMTIMERANGE_IS_VALID(kCMTimeRangeInvalid));
}
