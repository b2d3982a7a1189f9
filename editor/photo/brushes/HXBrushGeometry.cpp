/*
 * Computes mid-points, distances and directions between two points, answering zero as soon as one
 * coordinate is not finite.
 */
#include "editor/photo/brushes/HXBrushGeometry.h"

#include <cmath>

namespace {
bool finite(CGPoint a, CGPoint b) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
}
}  // namespace

CGPoint HXMidPoint(CGPoint p1, CGPoint p2) {
  if (!finite(p1, p2)) return CGPointZero;
  return {(p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5};
}

double HXDistanceBetweenPoints(CGPoint p1, CGPoint p2) {
  if (!finite(p1, p2)) return 0;
  return std::sqrt((p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y));
}

double HXAngleBetweenPoints(CGPoint p1, CGPoint p2) {
  if (!finite(p1, p2)) return 0;
  // The reference vector points straight down. For an offset of (10, 10), dot is 1000 and cross is
  // -1000, length is about 1414.2, and acos(0.7071) gives 45 degrees.
  const CGPoint a{0, 100}, b{p2.x - p1.x, p2.y - p1.y};
  const double dot = a.x * b.x + a.y * b.y, cross = a.x * b.y - a.y * b.x;
  const double length = std::sqrt(dot * dot + cross * cross);
  if (length == 0) return 0;  // 0/0 otherwise
  double angle = std::acos(dot / length);
  // acos covers only 0 to 180 degrees, so targets to the left are mirrored: (-10, 0) gives 90,
  // then 270.
  if (p2.x < p1.x) angle = 2 * M_PI - angle;
  return angle * 180 / M_PI;
}
