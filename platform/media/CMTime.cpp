/*
 * Does arithmetic on times held as a whole number of ticks over a timescale, avoiding floating
 * point except where seconds go in or out. Sums and differences first bring both times to a common
 * timescale through CMTimeConvertScale, while comparison cross-multiplies and never rounds.
 * Invalid and infinite times are sorted out before the numbers are touched, since their value and
 * timescale fields carry no usable amount. The range functions are built on these operations.
 */
#include "platform/media/CMTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace {
using Wide = __int128;

// Divides to the nearest whole number, halves going away from zero: -7/2 truncates to -3 with
// remainder -1, and as 2 * 1 >= 2 the result is -4.
int64_t roundedDivide(Wide numerator, Wide denominator) {
  // A positive denominator is needed for the remainder test below.
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  Wide q = numerator / denominator, r = numerator % denominator;
  // The sign comes from the numerator because q may be 0: -2/3 has q = 0 and r = -2, and must
  // become -1.
  if (2 * (r < 0 ? -r : r) >= denominator) q += numerator < 0 ? -1 : 1;
  return static_cast<int64_t>(q);
}

// The timescale both times can be written in without loss when it fits, else the finer one.
int32_t commonScale(int32_t a, int32_t b) {
  if (a == b) return a;
  if (a > 0 && b > 0 && (a % b == 0 || b % a == 0)) return std::max(a, b);  // no lcm to work out
  const int64_t l = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
  // 25 and 30 give 150. When the least common multiple is past 32 bits, the finer scale is used
  // and the coarser time may be rounded into it.
  return l <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(l) : std::max(a, b);
}
}  // namespace

CMTime CMTimeMake(int64_t value, int32_t timescale) {
  if (timescale <= 0) return kCMTimeInvalid;
  return CMTime{value, timescale, kCMTimeFlags_Valid};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale) {
  if (!std::isfinite(seconds) || timescale <= 0) return kCMTimeInvalid;
  return CMTimeMake(static_cast<int64_t>(std::llround(seconds * timescale)), timescale);
}

double CMTimeGetSeconds(const CMTime& time) {
  // Both checks must come before the division: an invalid time can have timescale 0, and infinity
  // is stored as 0/1, which would read as zero seconds.
  if (CMTIME_IS_INVALID(time)) return std::numeric_limits<double>::quiet_NaN();
  if (CMTIME_IS_POSITIVE_INFINITY(time)) return std::numeric_limits<double>::infinity();
  return static_cast<double>(time.value) / time.timescale;
}

CMTime CMTimeConvertScale(const CMTime& time, int32_t timescale) {
  if (!CMTIME_IS_NUMERIC(time) || timescale <= 0) return time;
  if (time.timescale == timescale) return time;
  // Into a multiple of its timescale a time goes exactly, without the wide division.
  int64_t value;
  if (time.timescale > 0 && timescale % time.timescale == 0 &&
      !__builtin_mul_overflow(time.value, static_cast<int64_t>(timescale / time.timescale), &value))
    return CMTimeMake(value, timescale);
  // The product is taken in 128 bits, as 64-bit ticks times a 32-bit scale can pass 64 bits. 2/3
  // in 1000ths is 2000/3, which rounds to 667.
  return CMTimeMake(roundedDivide(static_cast<Wide>(time.value) * timescale, time.timescale), timescale);
}

CMTime CMTimeAdd(const CMTime& a, const CMTime& b) {
  if (CMTIME_IS_INVALID(a) || CMTIME_IS_INVALID(b)) return kCMTimeInvalid;
  if (CMTIME_IS_POSITIVE_INFINITY(a) || CMTIME_IS_POSITIVE_INFINITY(b)) return kCMTimePositiveInfinity;
  const int32_t scale = commonScale(a.timescale, b.timescale);
  // 1/25 + 1/30 becomes 6/150 + 5/150 = 11/150.
  return CMTimeMake(CMTimeConvertScale(a, scale).value + CMTimeConvertScale(b, scale).value, scale);
}

CMTime CMTimeSubtract(const CMTime& a, const CMTime& b) {
  // Taking infinity away has no result here, even from infinity, as there is no negative infinity
  // to return.
  if (CMTIME_IS_INVALID(a) || CMTIME_IS_INVALID(b) || CMTIME_IS_POSITIVE_INFINITY(b)) return kCMTimeInvalid;
  if (CMTIME_IS_POSITIVE_INFINITY(a)) return kCMTimePositiveInfinity;
  const int32_t scale = commonScale(a.timescale, b.timescale);
  return CMTimeMake(CMTimeConvertScale(a, scale).value - CMTimeConvertScale(b, scale).value, scale);
}

CMTime CMTimeMultiply(const CMTime& time, int32_t multiplier) {
  if (!CMTIME_IS_NUMERIC(time)) return time;
  return CMTimeMake(time.value * multiplier, time.timescale);
}

CMTime CMTimeMultiplyByRatio(const CMTime& time, int64_t multiplier, int64_t divisor) {
  // A zero divisor gives an invalid time even when the time is infinite; otherwise invalid and
  // infinite times come back as they are.
  if (!CMTIME_IS_NUMERIC(time) || divisor == 0) return divisor == 0 ? kCMTimeInvalid : time;
  return CMTimeMake(roundedDivide(static_cast<Wide>(time.value) * multiplier, divisor), time.timescale);
}

int32_t CMTimeCompare(const CMTime& a, const CMTime& b) {
  const bool va = CMTIME_IS_VALID(a), vb = CMTIME_IS_VALID(b);
  if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
  const bool ia = CMTIME_IS_POSITIVE_INFINITY(a), ib = CMTIME_IS_POSITIVE_INFINITY(b);
  if (ia || ib) return ia == ib ? 0 : (ia ? 1 : -1);
  // Cross-multiplying compares without rounding: for 1/25 and 1/30 it sets 30 against 25. Equal
  // instants in different timescales, such as 1/1 and 30/30, compare equal.
  const Wide l = static_cast<Wide>(a.value) * b.timescale, r = static_cast<Wide>(b.value) * a.timescale;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// On a tie both functions return `a`, and with it the timescale of `a`. An invalid time counts as
// the smallest, so it wins here and loses in CMTimeMaximum.
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) <= 0 ? a : b; }
CMTime CMTimeMaximum(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) >= 0 ? a : b; }

CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end) {
  // An end before the start gives a negative duration, which CMTIMERANGE_IS_VALID rejects.
  return {start, CMTimeSubtract(end, start)};
}

CMTime CMTimeRangeGetEnd(const CMTimeRange& range) { return CMTimeAdd(range.start, range.duration); }

bool CMTimeRangeContainsTime(const CMTimeRange& range, const CMTime& time) {
  return CMTIMERANGE_IS_VALID(range) && CMTIME_IS_NUMERIC(time) && range.start <= time &&
         time < CMTimeRangeGetEnd(range);
}

CMTimeRange CMTimeRangeGetIntersection(const CMTimeRange& a, const CMTimeRange& b) {
  const CMTime start = CMTimeMaximum(a.start, b.start);
  const CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(a), CMTimeRangeGetEnd(b));
  // [2, 5) and [0, 4) give start 2, end 4 and so a duration of 2. Ranges that only touch have end
  // == start and give the empty range.
  return end <= start ? CMTimeRange{start, CMTimeMake(0, start.timescale)} : CMTimeRangeFromTimeToTime(start, end);
}
