#pragma once
// A moment as the core's pickers use it: seconds since 1970, built from and read as the
// local calendar's fields (out-of-range fields roll over, as the platform's calendar does).
// A plain value; any thread.
#include <cstdint>
#include <string>

struct VNJLDate {
  double timeIntervalSince1970 = 0;

  static VNJLDate dateWithYear(int64_t year, int64_t month, int64_t day);
  // Today at that time of day.
  static VNJLDate dateWithHour(int64_t hour, int64_t minute, int64_t sencond);
  // The page's "now" (the hand-driven clock's wall time).
  static VNJLDate date();

  int64_t year() const;
  int64_t month() const;  // 1 to 12
  int64_t day() const;
  int64_t hour() const;
  int64_t minute() const;
  // "yyyy/MM/dd HH:mm:ss".
  std::string formattedString() const;
  bool operator==(const VNJLDate&) const = default;
  auto operator<=>(const VNJLDate&) const = default;
};
