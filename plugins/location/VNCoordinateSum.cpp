#include "plugins/location/VNCoordinateSum.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
using Unsigned = unsigned __int128;

// Room above the largest coordinate for 2^32 terms, under the 127 bits of a sum.
constexpr int kTopBit = 94;

int bitWidth(Unsigned value) {
  const auto high = static_cast<uint64_t>(value >> 64);
  return high ? 64 + std::bit_width(high) : std::bit_width(static_cast<uint64_t>(value));
}
}  // namespace

int VNCoordinateSum::exponentFor(double largest) {
  if (!std::isfinite(largest) || !(largest > 0)) return kTopBit;
  int top = 0;
  std::frexp(largest, &top);  // largest < 2^top
  return kTopBit - top;
}

// From the double's own bits: its 53-bit significand shifted into place, rounded to nearest
// (ties to even) when the scale cuts into it.
VNCoordinateSum::Fixed VNCoordinateSum::fixed(double value, int exponent) {
  if (!std::isfinite(value) || value == 0) return 0;
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
  if (biased) significand |= uint64_t{1} << 52;
  const int shift = (biased ? biased : 1) - 1075 + exponent;
  Fixed magnitude;
  if (shift >= 0) {
    // A value beyond the scale's largest would overflow; it is no coordinate of the tree.
    magnitude = static_cast<Fixed>(significand) << std::min(shift, kTopBit + 2 - 53);
  } else if (shift < -53) {
    magnitude = 0;
  } else {
    const uint64_t kept = significand >> -shift, rest = significand & ((uint64_t{1} << -shift) - 1);
    const uint64_t half = uint64_t{1} << (-shift - 1);
    magnitude = kept + (rest > half || (rest == half && (kept & 1)) ? 1 : 0);
  }
  return bits >> 63 ? -magnitude : magnitude;
}

// sum / count, rounded once: a quotient of at least 56 bits and whether a remainder is left
// decide the rounding of its top 53.
double VNCoordinateSum::mean(Fixed sum, int64_t count, int exponent) {
  if (sum == 0 || count <= 0) return 0;
  const bool negative = sum < 0;
  Unsigned a = negative ? -static_cast<Unsigned>(sum) : static_cast<Unsigned>(sum);
  const auto n = static_cast<Unsigned>(count);
  int shift = 0;
  if (const int spare = bitWidth(a) - bitWidth(n); spare < 56) {
    shift = 56 - spare;  // a stays below 2^(56 + 64)
    a <<= shift;
  }
  const Unsigned quotient = a / n;
  const bool remainder = a % n != 0;
  const int drop = bitWidth(quotient) - 53;
  auto mantissa = static_cast<uint64_t>(quotient >> drop);
  const Unsigned rest = quotient & ((Unsigned{1} << drop) - 1), half = Unsigned{1} << (drop - 1);
  if (rest > half || (rest == half && (remainder || (mantissa & 1)))) ++mantissa;
  const double value = std::ldexp(static_cast<double>(mantissa), drop - shift - exponent);
  return negative ? -value : value;
}
