#pragma once
// Exact sums of coordinates in fixed point, so that a cluster's centre, the mean of its
// members, comes out the same to the bit whether they join one by one or a subtree at a
// time. A tree picks one scale for all its coordinates (exponentFor); a coordinate is then an
// integer count of 2^-exponent degrees, exact for every value down to 2^-41 of the largest
// (smaller ones round by less than 2^-exponent), and 2^32 of them add up without overflow.
// Plain functions; any thread.
#include <cstdint>

class VNCoordinateSum {
 public:
  using Fixed = __int128;

  // The scale for coordinates no larger than `largest` in magnitude (finite).
  static int exponentFor(double largest);
  // The coordinate in units of 2^-exponent degrees; 0 for a value that is not finite.
  static Fixed fixed(double value, int exponent);
  // The double nearest to sum / count units (ties to even); count > 0.
  static double mean(Fixed sum, int64_t count, int exponent);
};
