/*
 * Draws the background of stacked text lines as one shape, from each line's rounded rectangle plus
 * joins with the line above. The fill gathers everything in one path and paints it once. The
 * outline works line by line, clearing the seam with the previous line and stroking the join over
 * it, so lines must come top to bottom. Left and right edges are joined independently, and the
 * radius is a share of the line's height, not a length. Stored layouts are first moved to the
 * target width.
 */
#include "editor/photo/stickers/HXTextBackgroundDrawing.h"

#include <cmath>

#include "editor/photo/common/HXSolidCGColor.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"

namespace {
const CGColor kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

// Arcs as the UI layer's paths take them: a top-left space, where "clockwise" turns towards
// larger angles (the opposite of CGPathAddArc's sense there).
void arc(CGPath& p, double cx, double cy, double r, double from, double to, bool clockwise) {
  CGPathAddArc(p, cx, cy, r, from, to, !clockwise);
}
// An arc that starts a sub-path of its own.
void arcAlone(CGPath& p, double cx, double cy, double r, double from, double to, bool clockwise) {
  // Without this move the arc would be linked to the current point by a straight line, which would
  // show in the stroke.
  CGPathMoveToPoint(p, cx + r * std::cos(from), cy + r * std::sin(from));
  arc(p, cx, cy, r, from, to, clockwise);
}

constexpr double kPi = M_PI;
double maxX(const CGRect& r) { return CGRectGetMaxX(r); }
double maxY(const CGRect& r) { return CGRectGetMaxY(r); }

// The joins between line C and the line R above it, in the order of their cases.
void addFillJoins(CGPath& p, const CGRect& C, const CGRect& R, double c) {
  const double x = C.origin.x, y = C.origin.y;
  if (x - R.origin.x >= 2 * c) {
    // The concave arc runs from the upper line's bottom edge down to this line's left edge. The
    // next sub-path runs the opposite way round over the same corner, so where the two overlap
    // their windings cancel and the corner stays hollow.
    arcAlone(p, x - c, y + c, c, 3 * kPi / 2, 0, true);
    arcAlone(p, x + c, y + c, c, kPi, 3 * kPi / 2, true);
    CGPathAddLineToPoint(p, x - c, y);
  }
  // Flush edges: the notch between the upper line's bottom corner and this line's top corner is
  // filled, giving a straight side. The comparison is exact, so a tiny difference means no join.
  if (x == R.origin.x) {
    CGPathMoveToPoint(p, x, y - c);
    CGPathAddLineToPoint(p, x, y + c);
    arc(p, x + c, y + c, c, kPi, 3 * kPi / 2, true);
    arc(p, x + c, y - c, c, kPi / 2, kPi, true);
  }
  if (maxX(R) - maxX(C) >= 2 * c) {
    arcAlone(p, maxX(C) + c, y + c, c, 3 * kPi / 2, kPi, false);
    arcAlone(p, maxX(C) - c, y + c, c, 0, 3 * kPi / 2, false);
    CGPathAddLineToPoint(p, maxX(C) + c, y);
  }
  if (maxX(R) == maxX(C)) {
    CGPathMoveToPoint(p, maxX(C), y - c);
    CGPathAddLineToPoint(p, maxX(C), y + c);
    arc(p, maxX(C) - c, y + c, c, 0, 3 * kPi / 2, false);
    arc(p, maxX(C) - c, y - c, c, kPi / 2, 0, false);
  }
  // The lower line sticks out here, so the concave corner sits on its top edge and is measured
  // from the bottom of the line above.
  if (R.origin.x - x >= 2 * c) {
    arcAlone(p, R.origin.x - c, maxY(R) - c, c, kPi / 2, 0, false);
    arcAlone(p, R.origin.x + c, maxY(R) - c, c, kPi, kPi / 2, false);
    CGPathAddLineToPoint(p, R.origin.x - c, maxY(R));
  }
  if (maxX(C) - maxX(R) >= 2 * c) {
    arcAlone(p, maxX(R) + c, maxY(R) - c, c, kPi / 2, kPi, true);
    arcAlone(p, maxX(R) - c, maxY(R) - c, c, 0, kPi / 2, true);
    CGPathAddLineToPoint(p, maxX(R) + c, maxY(R));
  }
}

CGPath roundedRect(const CGRect& r, double radius) {
  CGPath p;
  p.subpaths.push_back({r, radius});
  return p;
}

// One outline join: the erase stroke, then the join stroke.
void eraseThenJoin(CGContext& ctx, const CGPath& erase, const CGPath& join, double e, const CGColor& stroke) {
  ctx.setBlendMode(CGBlendMode::Clear);
  ctx.strokePath(erase, {0, 0, 0, 0}, 1.25 * e);
  ctx.setBlendMode(CGBlendMode::Normal);
  ctx.strokePath(join, stroke, e, CGLineCap::Round);
}
}  // namespace

void HXCGContextDrawTextBackground(CGContext& context, const std::optional<UIColor>& color,
                                   const std::vector<CGRect>& rects, int64_t type, double radius) {
  if (type == HXTextBackgroundTypeFill) HXCGContextDrawTextBackgroundFill(context, color, rects, radius);
  else if (type == HXTextBackgroundTypeOutline) HXCGContextDrawTextBackgroundOutline(context, color, rects, radius);
}

void HXCGContextDrawTextBackgroundFill(CGContext& context, const std::optional<UIColor>& color,
                                       const std::vector<CGRect>& rects, double radius) {
  context.setBlendMode(CGBlendMode::Normal);
  const CGColor fill = color ? HXSolidCGColor(*color) : kBlack, stroke = color ? HXSolidCGColor(*color) : kWhite;
  CGPath path;
  for (size_t i = 0; i < rects.size(); ++i) {
    const CGRect& C = rects[i];
    const double c = C.size.height * radius;
    path.subpaths.push_back({C, c});
    if (i > 0) addFillJoins(path, C, rects[i - 1], c);
  }
  // Stroked before filling, so the fill covers the inner half of the stroke and the strokes along
  // the seams. Half a unit remains visible outside the shape.
  context.strokePath(path, stroke, 1);
  context.fillPath(path, fill);
}

void HXCGContextDrawTextBackgroundOutline(CGContext& context, const std::optional<UIColor>& color,
                                          const std::vector<CGRect>& rects, double radius) {
  const CGColor stroke = color ? HXSolidCGColor(*color) : kWhite;
  for (size_t i = 0; i < rects.size(); ++i) {
    const CGRect& C = rects[i];
    const double c = C.size.height * radius, e = c * 0.25;
    context.setBlendMode(CGBlendMode::Normal);
    context.strokePath(roundedRect(C, c), stroke, e);
    if (i == 0) continue;
    const CGRect& R = rects[i - 1];
    const double x = C.origin.x, y = C.origin.y;
    // The middle of the stretch both lines cover. For lines spanning 10 to 170 and 10 to 100 it is
    // 55: the left case erases up to 56 and the right case down to 54, so the two overlap and
    // leave no sliver of seam.
    const double mid = (std::max(x, R.origin.x) + std::min(maxX(C), maxX(R))) * 0.5;
    if (x - R.origin.x >= 2 * c) {
      CGPath erase, join;
      arcAlone(erase, x + c, y + c, c, kPi, 3 * kPi / 2, true);
      CGPathAddLineToPoint(erase, mid + 1, y);
      // Doubles back past the edge to where the concave arc begins, clearing the piece of the
      // upper line's bottom edge that the join replaces.
      CGPathAddLineToPoint(erase, x - c, y);
      arcAlone(join, x - c, y + c, c, 3 * kPi / 2, 0, true);
      eraseThenJoin(context, erase, join, e, stroke);
    }
    if (x == R.origin.x) {
      CGPath erase, join;
      arcAlone(erase, x + c, y + c, c, kPi, 3 * kPi / 2, true);
      CGPathAddLineToPoint(erase, mid + 1, y);
      // Continues the same sub-path: the arc first draws back along the seam to x + c, then clears
      // the upper line's bottom corner.
      arc(erase, x + c, y - c, c, kPi / 2, kPi, true);
      CGPathMoveToPoint(join, x, y - c);
      CGPathAddLineToPoint(join, x, y + c);
      eraseThenJoin(context, erase, join, e, stroke);
    }
    if (maxX(R) - maxX(C) >= 2 * c) {
      CGPath erase, join;
      arcAlone(erase, maxX(C) - c, y + c, c, 0, 3 * kPi / 2, false);
      CGPathAddLineToPoint(erase, mid - 1, y);
      CGPathAddLineToPoint(erase, maxX(C) + c, y);
      arcAlone(join, maxX(C) + c, y + c, c, 3 * kPi / 2, kPi, false);
      eraseThenJoin(context, erase, join, e, stroke);
    }
    if (maxX(R) == maxX(C)) {
      CGPath erase, join;
      arcAlone(erase, maxX(C) - c, y + c, c, 0, 3 * kPi / 2, false);
      CGPathAddLineToPoint(erase, mid - 1, y);
      arc(erase, maxX(C) - c, y - c, c, kPi / 2, 0, false);
      CGPathMoveToPoint(join, maxX(C), y - c);
      CGPathAddLineToPoint(join, maxX(C), y + c);
      eraseThenJoin(context, erase, join, e, stroke);
    }
    if (R.origin.x - x >= 2 * c) {
      CGPath erase, join;
      arcAlone(erase, R.origin.x + c, maxY(R) - c, c, kPi, kPi / 2, false);
      CGPathAddLineToPoint(erase, mid + 1, maxY(R));
      CGPathAddLineToPoint(erase, R.origin.x - c, maxY(R));
      arcAlone(join, R.origin.x - c, maxY(R) - c, c, kPi / 2, 0, false);
      eraseThenJoin(context, erase, join, e, stroke);
    }
    if (maxX(C) - maxX(R) >= 2 * c) {
      CGPath erase, join;
      arcAlone(erase, maxX(R) - c, maxY(R) - c, c, 0, kPi / 2, true);
      CGPathAddLineToPoint(erase, mid - 1, maxY(R));
      CGPathAddLineToPoint(erase, maxX(R) + c, maxY(R));
      arcAlone(join, maxX(R) + c, maxY(R) - c, c, kPi / 2, kPi, true);
      eraseThenJoin(context, erase, join, e, stroke);
    }
  }
}

std::vector<CGRect> HXTextBackgroundRectsForWidth(const HXTextLayoutData& data, double width) {
  if (!data.textContainerSize || data.textContainerSize->width == width) return data.lineUsedRects;
  const double stored = data.textContainerSize->width;
  std::vector<CGRect> out;
  for (CGRect r : data.lineUsedRects) {
    const double free = stored - r.size.width;
    if (r.origin.x == 0) {
      // stays at the left edge
    } else if (r.origin.x == free) {
      r.origin.x = width - r.size.width;
    } else if (free != 0) {
      // x is not 0 in this branch, so the inner division is defined, and a non-zero free space
      // keeps the outer one defined.
      r.origin.x = (width - r.size.width) / (free / r.origin.x);
    }  // a line as wide as the stored container has no share of free space to keep: its x stays
    out.push_back(r);
  }
  return out;
}

void HXCGContextDrawTextBackgroundWithLayoutData(CGContext& context, const HXTextLayoutData& data, CGSize size) {
  HXCGContextDrawTextBackground(context, data.color, HXTextBackgroundRectsForWidth(data, size.width), data.type,
                                double(float(data.radius)));
}
