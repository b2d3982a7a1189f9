/*
 * Path building appends to two separate lists, plain rectangles to one and figure steps to the
 * other, so the order between a rectangle and a figure is not kept. No current point is stored: it
 * is found by walking the figure steps from the start, and a quadratic curve does this to learn
 * where it begins. Blending pairs the entries of two paths by index, so it depends on both having
 * been built in the same sequence.
 */
#include "platform/graphics/CGPath.h"

#include <cmath>

namespace {
// Points fill the slots from the front and the rest keep their zero defaults, so equal steps
// compare equal whatever their type. There are three slots and no check, so callers pass at most
// three points.
CGPathElement element(CGPathElement::Type type, std::initializer_list<CGPoint> points) {
  CGPathElement e;
  e.type = type;
  int i = 0;
  for (const auto& p : points) e.points[i++] = p;
  return e;
}

// Not named lerp: <math.h> puts std::lerp in the global namespace.
double mixLinear(double a, double b, double t) { return a + (b - a) * t; }
CGPoint mixLinear(CGPoint a, CGPoint b, double t) { return CGPointMake(mixLinear(a.x, b.x, t), mixLinear(a.y, b.y, t)); }
CGRect mixLinear(const CGRect& a, const CGRect& b, double t) {
  return CGRectMake(mixLinear(a.origin.x, b.origin.x, t), mixLinear(a.origin.y, b.origin.y, t),
                    mixLinear(a.size.width, b.size.width, t), mixLinear(a.size.height, b.size.height, t));
}
}  // namespace

void CGPathMoveToPoint(CGPath& path, double x, double y) {
  path.elements.push_back(element(CGPathElement::Type::MoveTo, {CGPointMake(x, y)}));
}

void CGPathAddLineToPoint(CGPath& path, double x, double y) {
  path.elements.push_back(element(CGPathElement::Type::LineTo, {CGPointMake(x, y)}));
}

void CGPathAddCurveToPoint(CGPath& path, double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
  path.elements.push_back(
      element(CGPathElement::Type::CurveTo, {CGPointMake(cp1x, cp1y), CGPointMake(cp2x, cp2y), CGPointMake(x, y)}));
}

void CGPathAddQuadCurveToPoint(CGPath& path, double cpx, double cpy, double x, double y) {
  // The start must be read before the curve is appended, because afterwards the current point
  // would be the new end. From (0,0) with control (3,3) and end (6,0), the cubic controls come out
  // as (2,2) and (4,2).
  const CGPoint p0 = CGPathGetCurrentPoint(path), c = CGPointMake(cpx, cpy), p = CGPointMake(x, y);
  // Degree elevation: each cubic control lies two thirds of the way from its end to the
  // quadratic's control.
  CGPathAddCurveToPoint(path, p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y), p.x + 2.0 / 3 * (c.x - p.x),
                        p.y + 2.0 / 3 * (c.y - p.y), x, y);
}

CGPoint CGPathGetCurrentPoint(const CGPath& path) {
  // Rectangles are not looked at, so a path holding nothing else still reports the origin.
  CGPoint current{0, 0}, figureStart{0, 0};
  for (const auto& e : path.elements) {
    switch (e.type) {
      // The figure's start is kept apart from the current point so that a later close can return
      // to it.
      case CGPathElement::Type::MoveTo: current = figureStart = e.points[0]; break;
      case CGPathElement::Type::LineTo: current = e.points[0]; break;
      case CGPathElement::Type::CurveTo: current = e.points[2]; break;
      case CGPathElement::Type::Arc:
        // The turning direction does not matter for where an arc ends. With centre (10,10), radius
        // 5 and end angle 0, that is (15,10).
        current = CGPointMake(e.points[0].x + e.radius * std::cos(e.endAngle),
                              e.points[0].y + e.radius * std::sin(e.endAngle));
        break;
      case CGPathElement::Type::Close: current = figureStart; break;
    }
  }
  return current;
}

void CGPathAddArc(CGPath& path, double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
  auto e = element(CGPathElement::Type::Arc, {CGPointMake(x, y)});
  // A negative radius is stored as zero, which puts the whole arc at its centre.
  e.radius = radius < 0 ? 0 : radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  path.elements.push_back(e);
}

void CGPathAddRect(CGPath& path, const CGRect& rect) { path.subpaths.push_back({rect, 0}); }

void CGPathAddLines(CGPath& path, const std::vector<CGPoint>& points) {
  // An empty list adds nothing, and a single point adds just a move.
  for (size_t i = 0; i < points.size(); ++i)
    i == 0 ? CGPathMoveToPoint(path, points[i].x, points[i].y) : CGPathAddLineToPoint(path, points[i].x, points[i].y);
}

void CGPathCloseSubpath(CGPath& path) { path.elements.push_back(element(CGPathElement::Type::Close, {})); }

bool CGPathIsEmpty(const CGPath& path) { return path.subpaths.empty() && path.elements.empty(); }

CGPath CGPathInterpolate(const CGPath& from, const CGPath& to, double t) {
  // The sizes must match before anything else is compared, since the loops below use one index for
  // both paths.
  if (from.subpaths.size() != to.subpaths.size() || from.elements.size() != to.elements.size()) return to;
  for (size_t i = 0; i < from.elements.size(); ++i)
    if (from.elements[i].type != to.elements[i].type) return to;
  // Whatever the loops below do not mix, such as the line join, comes from `to` unchanged, even at
  // t = 0.
  CGPath out = to;
  for (size_t i = 0; i < out.subpaths.size(); ++i) {
    out.subpaths[i].rect = mixLinear(from.subpaths[i].rect, to.subpaths[i].rect, t);
    out.subpaths[i].cornerRadius = mixLinear(from.subpaths[i].cornerRadius, to.subpaths[i].cornerRadius, t);
  }
  for (size_t i = 0; i < out.elements.size(); ++i) {
    auto& e = out.elements[i];
    const auto& a = from.elements[i];
    // All three slots are mixed whatever the type: slots unused on both sides are zero and stay
    // zero. Going from x = 10 to x = 30 at t = 0.25 gives 15. t is not clamped, so a value above 1
    // overshoots `to`.
    for (int k = 0; k < 3; ++k) e.points[k] = mixLinear(a.points[k], to.elements[i].points[k], t);
    e.radius = mixLinear(a.radius, e.radius, t);
  }
  return out;
}
