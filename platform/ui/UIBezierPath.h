#pragma once
// The UI layer's paths: rectangles, rounded rectangles, arcs and their unions, and figures
// of lines and curves, with their line-join and line-cap styles; `CGPath()` is what layers
// take. A plain value; main thread, like the views using it.
#include "platform/graphics/CGPath.h"

class UIBezierPath {
 public:
  static UIBezierPath bezierPath() { return {}; }
  static UIBezierPath bezierPathWithRect(const CGRect& rect) { return bezierPathWithRoundedRect(rect, 0); }
  static UIBezierPath bezierPathWithRoundedRect(const CGRect& rect, double cornerRadius) {
    UIBezierPath p;
    p.path_.subpaths.push_back({rect, cornerRadius < 0 ? 0 : cornerRadius});
    return p;
  }
  // Clockwise as seen on screen (y down): towards larger angles, the path's counter-clockwise.
  static UIBezierPath bezierPathWithArcCenter(CGPoint center, double radius, double startAngle, double endAngle,
                                              bool clockwise) {
    UIBezierPath p;
    CGPathAddArc(p.path_, center.x, center.y, radius, startAngle, endAngle, !clockwise);
    return p;
  }
  void appendPath(const UIBezierPath& other) {
    path_.subpaths.insert(path_.subpaths.end(), other.path_.subpaths.begin(), other.path_.subpaths.end());
    path_.elements.insert(path_.elements.end(), other.path_.elements.begin(), other.path_.elements.end());
  }
  void moveToPoint(CGPoint p) { CGPathMoveToPoint(path_, p.x, p.y); }
  void addLineToPoint(CGPoint p) { CGPathAddLineToPoint(path_, p.x, p.y); }
  void addQuadCurveToPoint(CGPoint end, CGPoint controlPoint) {
    CGPathAddQuadCurveToPoint(path_, controlPoint.x, controlPoint.y, end.x, end.y);
  }
  CGPoint currentPoint() const { return CGPathGetCurrentPoint(path_); }
  CGLineJoin lineJoinStyle() const { return path_.lineJoin; }
  void setLineJoinStyle(CGLineJoin join) { path_.lineJoin = join; }
  CGLineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(CGLineCap cap) { lineCap_ = cap; }
  const ::CGPath& CGPath() const { return path_; }
  bool operator==(const UIBezierPath&) const = default;

 private:
  ::CGPath path_;
  CGLineCap lineCap_ = CGLineCap::Butt;
};
