/*
 * Checks the rounding on both sides of zero and at the limits of a 32-bit integer.
 */
#include "editor/photo/common/HXRoundRect.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(HXRoundRect, AddsAHalfAndTruncatesTowardZero) {
  // 1.49 becomes 1.99 and truncates to 1; -0.6 becomes -0.1 and truncates to 0.
  EXPECT_EQ(HXRoundRect(CGRectMake(0.5, 1.49, 99.5, -0.6)), CGRectMake(1, 1, 100, 0));
  EXPECT_EQ(HXRoundRect(CGRectMake(1.5, 2.49, -1.6, 0)), CGRectMake(2, 2, -1, 0));
}

TEST(HXRoundRect, ValuesOutsideThe32BitRangeAreHeldToIt) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(HXRoundRect(CGRectMake(1e12, -1e12, std::numeric_limits<double>::infinity(), std::nan(""))),
            CGRectMake(hi, lo, hi, 0));
  // Adding 0.5 to lo + 1 and truncating toward zero gives lo + 2.
  EXPECT_EQ(HXRoundRect(CGRectMake(hi - 1, lo + 1, 0, 0)), CGRectMake(hi - 1, lo + 2, 0, 0)) << "inside: as before";
}

}  // namespace
