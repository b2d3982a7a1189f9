#pragma once
// A compass reading as the platform gives it: degrees from magnetic and true north (true
// north -1 when not known), the accuracy in degrees (negative: not valid) and its time.
// A plain value; any thread.
struct CLHeading {
  double magneticHeading = 0;
  double trueHeading = -1;
  double headingAccuracy = -1;
  double timestamp = 0;  // seconds since 1970
};
