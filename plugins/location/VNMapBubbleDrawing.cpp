/*
 * Measures a marker bubble's title, sets up its label, and builds and paints the outline around
 * it. A caller first measures the title, adds the insets to get the view's size, then applies the
 * title to a label, and paints the outline when the view draws. The functions keep nothing between
 * calls, so the same style has to go into the measuring, the label and the drawing, or the text
 * and the bubble stop fitting each other.
 */
#include "plugins/location/VNMapBubbleDrawing.h"

#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextStyle.h"

namespace {
// The platform's tangent arc (CGContextAddArcToPoint): from the current point towards
// (x1, y1), turning into the line to (x2, y2) with radius r; a line to the corner for r 0.
void addArcToPoint(CGPath& path, float x1, float y1, float x2, float y2, float r) {
  const CGPoint p0 = CGPathGetCurrentPoint(path);
  const double ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  const double cross = ax * by - ay * bx;
  // No arc fits a zero radius, a side of no length or three points on one line, and the divisions
  // below would be by zero, so the path just runs to the corner.
  if (r <= 0 || la == 0 || lb == 0 || cross == 0) {
    CGPathAddLineToPoint(path, x1, y1);
    return;
  }
  const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
  // Rounding can push the cosine slightly past 1 or -1, for which acos gives NaN; hence the clamp.
  const double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
  // For a square corner half the angle is 45 degrees, so with r = 8 the arc touches the sides 8
  // from the corner and its centre lies 11.3 away on the bisector.
  const double tangent = r / std::tan(angle / 2), toCentre = r / std::sin(angle / 2);
  const double mx = ux + vx, my = uy + vy, lm = std::hypot(mx, my);
  const double cx = x1 + mx / lm * toCentre, cy = y1 + my / lm * toCentre;
  const double t1x = x1 + ux * tangent, t1y = y1 + uy * tangent, t2x = x1 + vx * tangent, t2y = y1 + vy * tangent;
  const double start = std::atan2(t1y - cy, t1x - cx), end = std::atan2(t2y - cy, t2x - cx);
  // The short way round: towards smaller angles (clockwise, in the platform's sense) when
  // the corner turns that way.
  CGPathAddArc(path, cx, cy, r, start, end, cross > 0);
}
}  // namespace

CGSize VNMapBubbleMeasureTitle(const std::string& title, const VNMapBubbleStyle& style) {
  TextStyle text = UITextStyleMake(UIFont::systemFontOfSize(style.fontSize));
  text.numberOfLines = 0;
  text.lineBreakMode = NSLineBreakByWordWrapping;
  const double width = UIScreen::mainScreen().bounds().size.width - 2 * style.padding - 2 * style.borderWidth;
  // Insets wider than the screen would leave a zero or negative width, so the text is then
  // measured at 1.
  return TextLayout::measure(title, text, width > 0 ? width : 1);
}

void VNMapBubbleApplyTitle(UILabel& label, const std::string& title, const VNMapBubbleStyle& style, CGRect frame) {
  label.setFrame(frame);
  label.setNumberOfLines(0);
  label.setFont(UIFont::systemFontOfSize(style.fontSize));
  label.setTextColor(style.color);
  label.setText(title);
  label.setTextAlignment(style.textAlign == 0 ? NSTextAlignmentLeft
                         : style.textAlign == 2 ? NSTextAlignmentRight
                                                : NSTextAlignmentCenter);
}

CGPath VNMapBubblePath(CGSize size, double borderWidth, double borderRadius, bool pointer) {
  const float h = static_cast<float>(borderWidth) * 0.5f;
  const float R = static_cast<float>(size.width) - h;
  // With size 100 × 55, border 2 and a pointer: h = 1, R = 99, B = 55 - 1 - 5 - 1 = 48 and the tip
  // is at 53. Without the pointer B itself is 53.
  const float B = pointer ? static_cast<float>(size.height) - h - static_cast<float>(kVNMapBubblePointerHeight) - h
                          : static_cast<float>(size.height) - h - h;
  const float r = static_cast<float>(borderRadius);
  const float M = static_cast<float>(size.width) * 0.5f;
  CGPath path;
  CGPathMoveToPoint(path, R, B - r);
  addArcToPoint(path, R, B, R - r, B, r);
  if (pointer) {
    // The tip's depth of 5 repeats kVNMapBubblePointerHeight, which B already leaves room for;
    // change both together.
    CGPathAddLineToPoint(path, M + 5, B);
    CGPathAddLineToPoint(path, M, B + 5);
    CGPathAddLineToPoint(path, M - 5, B);
  }
  addArcToPoint(path, h, B, h, B - r, r);
  addArcToPoint(path, h, h, R - r, h, r);
  addArcToPoint(path, R, h, R, B - r, r);
  CGPathCloseSubpath(path);
  return path;
}

void VNMapBubbleDraw(CGContext& context, CGSize size, const VNMapBubbleStyle& style, bool pointer) {
  const CGPath path = VNMapBubblePath(size, style.borderWidth, style.borderRadius, pointer);
  context.fillPath(path, style.bgColor.CGColor());
  // The stroke comes after the fill because its inner half lies over the filled area.
  if (style.borderWidth > 0) context.strokePath(path, style.borderColor.CGColor(), style.borderWidth);
}
