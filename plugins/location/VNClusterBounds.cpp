#include "plugins/location/VNClusterBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRadians = std::numbers::pi / 180;
// Room for the rounding of the exact distance against these bounds, relative and in metres.
constexpr double kBoundSlack = 1e-6;
constexpr double kBoundSlackMetres = 1e-6;

bool plainLatitudes(const BoundingBox& box) {
  return box.minX >= -90 && box.maxX <= 90 && box.minX <= box.maxX && std::isfinite(box.minY) &&
         std::isfinite(box.maxY) && box.minY <= box.maxY;
}

// At least sin² of a half angle of 0 to half a turn.
double squaredSineAtMost(double halfAngle) { return std::min(halfAngle * halfAngle, 1.0); }
}  // namespace

VNClusterBounds::VNClusterBounds(double distance) : joinBelow_(-1) {
  if (!(distance > 0)) return;
  // The farthest a pair may be; past half a turn every pair is closer.
  const double metres = (distance - kBoundSlackMetres) / (1 + kBoundSlack);
  const double angle = metres / kCLLocationEarthRadius;
  if (!(metres > 0)) return;
  if (!(angle < std::numbers::pi)) {
    joinBelow_ = INFINITY;
    return;
  }
  const double s = std::sin(angle / 2);
  joinBelow_ = s * s * (1 - 1e-12);
}

// sin²(Δφ/2) + cos φ1 cos φ2 sin²(Δλ/2) grows with |Δφ| up to half a turn, with the cosines
// and with |Δλ| up to half a turn, so the boxes' extremes bound it from above.
double VNClusterBounds::farthestTermBetween(const BoundingBox& a, const BoundingBox& b) {
  if (!plainLatitudes(a) || !plainLatitudes(b)) return INFINITY;
  const double dPhi = std::max(a.maxX - b.minX, b.maxX - a.minX) * kRadians;
  const double dLambda = std::max(a.maxY - b.minY, b.maxY - a.minY) * kRadians;
  const auto cosMax = [](const BoundingBox& box) {
    return box.minX <= 0 && box.maxX >= 0 ? 1 : std::cos(std::min(std::abs(box.minX), std::abs(box.maxX)) * kRadians);
  };
  const double lambdaTerm = dLambda < std::numbers::pi ? squaredSineAtMost(dLambda / 2) : 1;
  return squaredSineAtMost(std::min(dPhi, std::numbers::pi) / 2) + cosMax(a) * cosMax(b) * lambdaTerm;
}

double VNClusterBounds::farthestBetween(const BoundingBox& a, const BoundingBox& b) {
  const double term = farthestTermBetween(a, b);
  if (!std::isfinite(term)) return INFINITY;
  return 2 * kCLLocationEarthRadius * std::asin(std::sqrt(std::clamp(term, 0.0, 1.0)));
}
