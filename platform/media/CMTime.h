#pragma once
// Rational media times and time ranges with the platform's flags: a time with timescale 0 is
// invalid, positive infinity is a valid time past every other. Plain values: any thread.
#include <cstdint>

struct CMTime {
  int64_t value = 0;
  int32_t timescale = 0;  // ticks per second; 0: invalid
  uint32_t flags = 0;
};

inline constexpr uint32_t kCMTimeFlags_Valid = 1;
inline constexpr uint32_t kCMTimeFlags_PositiveInfinity = 4;

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid};
inline constexpr CMTime kCMTimePositiveInfinity{0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity};

CMTime CMTimeMake(int64_t value, int32_t timescale);
// Rounded to the nearest tick; a NaN or infinite number of seconds gives kCMTimeInvalid.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
double CMTimeGetSeconds(const CMTime& time);  // NaN when invalid, infinity for infinity
// The same instant in ticks of `timescale`, rounded to the nearest tick.
CMTime CMTimeConvertScale(const CMTime& time, int32_t timescale);
CMTime CMTimeAdd(const CMTime& a, const CMTime& b);
CMTime CMTimeSubtract(const CMTime& a, const CMTime& b);
CMTime CMTimeMultiply(const CMTime& time, int32_t multiplier);
// time * multiplier / divisor, in the time's own timescale, rounded.
CMTime CMTimeMultiplyByRatio(const CMTime& time, int64_t multiplier, int64_t divisor);
// -1, 0 or 1; an invalid time sorts before every valid one.
int32_t CMTimeCompare(const CMTime& a, const CMTime& b);
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b);
CMTime CMTimeMaximum(const CMTime& a, const CMTime& b);

inline bool CMTIME_IS_VALID(const CMTime& t) { return t.timescale != 0 && (t.flags & kCMTimeFlags_Valid); }
inline bool CMTIME_IS_INVALID(const CMTime& t) { return !CMTIME_IS_VALID(t); }
inline bool CMTIME_IS_POSITIVE_INFINITY(const CMTime& t) {
  return CMTIME_IS_VALID(t) && (t.flags & kCMTimeFlags_PositiveInfinity);
}
inline bool CMTIME_IS_NUMERIC(const CMTime& t) { return CMTIME_IS_VALID(t) && !CMTIME_IS_POSITIVE_INFINITY(t); }

inline bool operator==(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) == 0; }
inline bool operator<(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) < 0; }
inline bool operator<=(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) <= 0; }
inline bool operator>(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) > 0; }
inline bool operator>=(const CMTime& a, const CMTime& b) { return CMTimeCompare(a, b) >= 0; }

struct CMTimeRange {
  CMTime start;
  CMTime duration;
};

inline constexpr CMTimeRange kCMTimeRangeZero{kCMTimeZero, kCMTimeZero};
inline constexpr CMTimeRange kCMTimeRangeInvalid{};

inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return {start, duration}; }
CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end);
CMTime CMTimeRangeGetEnd(const CMTimeRange& range);
inline bool CMTIMERANGE_IS_VALID(const CMTimeRange& r) {
  return CMTIME_IS_VALID(r.start) && CMTIME_IS_VALID(r.duration) && !CMTIME_IS_POSITIVE_INFINITY(r.start) &&
         r.duration.value >= 0;
}
// start <= time < end.
bool CMTimeRangeContainsTime(const CMTimeRange& range, const CMTime& time);
// The overlap; an empty range at the later start when they do not meet.
CMTimeRange CMTimeRangeGetIntersection(const CMTimeRange& a, const CMTimeRange& b);
