/*
 * Converts between seconds since 1970 and local calendar fields using the C library. Reads go
 * through fields() and construction through fromFields(), so both directions use the process's
 * time zone.
 */
#include "platform/core/base/VNJLDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/Clock.h"

namespace {
std::tm fields(double t) {
  // Floor rather than a plain cast, which rounds towards zero: -0.5 belongs to second -1, not 0.
  std::time_t s = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

VNJLDate fromFields(std::tm tm) {
  // Lets mktime work out whether daylight saving applies to the new fields, instead of trusting
  // the zeroed or copied flag.
  tm.tm_isdst = -1;
  return VNJLDate{double(std::mktime(&tm))};
}
}  // namespace

VNJLDate VNJLDate::dateWithYear(int64_t year, int64_t month, int64_t day) {
  std::tm tm{};
  tm.tm_year = int(year - 1900);
  // tm counts months from 0 and years from 1900; month 13 becomes 12, which mktime turns into
  // January of the next year.
  tm.tm_mon = int(month - 1);
  tm.tm_mday = int(day);
  return fromFields(tm);
}

VNJLDate VNJLDate::dateWithHour(int64_t hour, int64_t minute, int64_t sencond) {
  std::tm tm = fields(date().timeIntervalSince1970);
  tm.tm_hour = int(hour);
  tm.tm_min = int(minute);
  tm.tm_sec = int(sencond);
  return fromFields(tm);
}

VNJLDate VNJLDate::date() { return VNJLDate{std::floor(Clock::timeIntervalSince1970())}; }

int64_t VNJLDate::year() const { return fields(timeIntervalSince1970).tm_year + 1900; }
int64_t VNJLDate::month() const { return fields(timeIntervalSince1970).tm_mon + 1; }
int64_t VNJLDate::day() const { return fields(timeIntervalSince1970).tm_mday; }
int64_t VNJLDate::hour() const { return fields(timeIntervalSince1970).tm_hour; }
int64_t VNJLDate::minute() const { return fields(timeIntervalSince1970).tm_min; }

std::string VNJLDate::formattedString() const {
  std::tm tm = fields(timeIntervalSince1970);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}
