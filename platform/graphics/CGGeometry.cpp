/*
 * Computes rects and affine transforms as plain values, with no shared state. Most rect functions
 * work on the standardized area, directly or through the CGRectGet functions, so a negative width
 * or height is accepted. The null rect has an infinite origin and is handled before any edge
 * arithmetic, where infinity minus infinity would give NaN. Translate, scale and rotate all build
 * on CGAffineTransformConcat, whose first argument acts on a point first.
 */
#include "platform/graphics/CGGeometry.h"

#include <algorithm>

CGRect CGRectStandardize(const CGRect& r) {
  CGRect out = r;
  if (out.size.width < 0) {
    // The origin moves while the width is still negative: x 10 with width -10 becomes x 0 with
    // width 10.
    out.origin.x += out.size.width;
    out.size.width = -out.size.width;
  }
  if (out.size.height < 0) {
    out.origin.y += out.size.height;
    out.size.height = -out.size.height;
  }
  return out;
}

bool CGRectIsNull(const CGRect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// A negative size is not empty, since it still covers an area.
bool CGRectIsEmpty(const CGRect& r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  if (CGRectIsNull(r)) return false;
  // With the maximum edges left out, rects placed side by side share no point: x = 100 belongs to
  // the one starting at 100, not to the one ending there.
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
  if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
  return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
         CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  double x0 = std::max(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  double x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Rects that only touch are not null here: 0 to 100 and 100 to 110 give x 100 with width 0.
  // CGRectIntersectsRect therefore tests for empty, not for null.
  if (x1 < x0 || y1 < y0) return CGRectNull;
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  // Null adds nothing, so a union can be gathered starting from CGRectNull. An empty rect that is
  // not null still stretches the result to its position.
  if (CGRectIsNull(a)) return b;
  if (CGRectIsNull(b)) return a;
  double x0 = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  double x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectOffset(const CGRect& r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  auto s = CGRectStandardize(r);
  return CGRectMake(s.origin.x + dx, s.origin.y + dy, s.size.width, s.size.height);
}

CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  auto s = CGRectStandardize(r);
  double w = s.size.width - 2 * dx, h = s.size.height - 2 * dy;
  // Negative insets grow the rect. An inset of exactly half the width leaves a rect of width 0 in
  // the middle; only a larger one gives null.
  if (w < 0 || h < 0) return CGRectNull;
  return CGRectMake(s.origin.x + dx, s.origin.y + dy, w, h);
}

CGRect CGRectIntegral(const CGRect& r) {
  if (CGRectIsNull(r)) return r;
  // The edges are rounded outward, not the size: 0.5 to 10.5 becomes 0 to 11, so a width of 10
  // grows to 11.
  double x0 = std::floor(CGRectGetMinX(r)), y0 = std::floor(CGRectGetMinY(r));
  double x1 = std::ceil(CGRectGetMaxX(r)), y1 = std::ceil(CGRectGetMaxY(r));
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx, double ty) {
  return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  // The translation of t1 passes through t2's matrix, so order matters: scale by 2 then move by 10
  // takes x = 1 to 12, the other way round to 22.
  return {t1.a * t2.a + t1.b * t2.c,          t1.a * t2.b + t1.b * t2.d,          t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d,          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
  // The new step goes first, so t acts on it too: moving by 5 under a scale of 2 shifts the result
  // by 10.
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
  double det = t.a * t.d - t.b * t.c;
  // The limit is absolute, so a uniform scale below 1e-6 also counts as not invertible.
  if (std::fabs(det) < 1e-12) return t;
  return {t.d / det,  -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det, (t.b * t.tx - t.a * t.ty) / det};
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }

CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

CGSize CGSizeApplyAffineTransform(const CGSize& s, const CGAffineTransform& t) {
  // A size has no position, so the translation is left out. A rotation or flip can make the result
  // negative.
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
  if (CGRectIsNull(r)) return r;
  auto s = CGRectStandardize(r);
  // A rotation can make any corner the outermost, so all four are transformed before the bounds
  // are taken.
  CGPoint corners[4] = {s.origin, {s.origin.x + s.size.width, s.origin.y}, {s.origin.x, s.origin.y + s.size.height},
                        {s.origin.x + s.size.width, s.origin.y + s.size.height}};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (auto& c : corners) {
    auto p = CGPointApplyAffineTransform(c, t);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
