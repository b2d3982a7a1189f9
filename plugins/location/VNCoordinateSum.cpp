#include "plugins/location/VNCoordinateSum.h"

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

VNCoordinateSum::Fixed VNCoordinateSum::fixed(double value, int exponent) {
  if (!std::isfinite(value)) return 0;
  // A value beyond the scale's largest would overflow; it is no coordinate of the tree.
  const double bound = std::ldexp(1.0, kTopBit + 2);
  const double scaled = std::rint(std::ldexp(value, exponent));
  return static_cast<Fixed>(std::fmax(-bound, std::fmin(bound, scaled)));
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
