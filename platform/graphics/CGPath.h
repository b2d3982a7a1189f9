#pragma once
// A path: rectangles with rounded corners (the shapes that layer shadow paths use) and
// figures of lines, cubic curves and arcs, with how its lines join. A plain value; any thread.
#include <vector>

#include "platform/graphics/CGGeometry.h"

// CGLineJoin and CGLineCap, as the platform numbers them.
enum class CGLineJoin { Miter = 0, Round = 1, Bevel = 2 };
enum class CGLineCap { Butt = 0, Round = 1, Square = 2 };

struct CGPathRoundedRect {
  CGRect rect;
  double cornerRadius = 0;
  bool operator==(const CGPathRoundedRect&) const = default;
};

// One step of a figure. Move, line and curve use the points they need (curve: two control
// points, then the end); an arc is a centre, a radius and its start and end angles, turning
// towards smaller angles when clockwise (the platform's sense); close has none.
struct CGPathElement {
  enum class Type { MoveTo, LineTo, CurveTo, Arc, Close };
  Type type = Type::MoveTo;
  CGPoint points[3] = {};
  double radius = 0, startAngle = 0, endAngle = 0;
  bool clockwise = false;
  bool operator==(const CGPathElement&) const = default;
};

struct CGPath {
  std::vector<CGPathRoundedRect> subpaths;
  CGLineJoin lineJoin = CGLineJoin::Miter;
  std::vector<CGPathElement> elements;
  bool operator==(const CGPath&) const = default;
};

// The platform's path building (CGPathCreateMutable is a default CGPath).
void CGPathMoveToPoint(CGPath& path, double x, double y);
void CGPathAddLineToPoint(CGPath& path, double x, double y);
void CGPathAddCurveToPoint(CGPath& path, double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
// A quadratic curve from the current point, kept as the cubic curve that is exactly the same
// (the drawing library has only cubics); from the origin when the path has no point yet.
void CGPathAddQuadCurveToPoint(CGPath& path, double cpx, double cpy, double x, double y);
// Where the last element ended (an arc at its end angle, a close at its figure's start); the
// origin for an empty path.
CGPoint CGPathGetCurrentPoint(const CGPath& path);
// A line from the current point to the arc's start, then the arc.
void CGPathAddArc(CGPath& path, double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
void CGPathAddRect(CGPath& path, const CGRect& rect);
// Lines joining the points in turn, starting a new figure at the first.
void CGPathAddLines(CGPath& path, const std::vector<CGPoint>& points);
void CGPathCloseSubpath(CGPath& path);
bool CGPathIsEmpty(const CGPath& path);

// The path a fraction t of the way from `from` to `to`, point by point, when both have the
// same shape of elements and rectangles; otherwise `to` (a change no animation can blend).
CGPath CGPathInterpolate(const CGPath& from, const CGPath& to, double t);
