#pragma once
// A layer that draws a path: filled by the non-zero or the even-odd rule, then stroked,
// with its shadow following the drawn shape. A running "path" animation draws the path on
// screen now. Main thread only.
#include <optional>
#include <string>

#include "platform/ui/CALayer.h"

inline constexpr const char* kCAFillRuleNonZero = "non-zero";
inline constexpr const char* kCAFillRuleEvenOdd = "even-odd";

class CAShapeLayer : public CALayer {
 public:
  const CGPath& path() const { return path_; }
  void setPath(CGPath path) { path_ = std::move(path); }
  // None draws no fill (or no stroke).
  std::optional<UIColor> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<UIColor> color) { fillColor_ = color; }
  std::optional<UIColor> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<UIColor> color) { strokeColor_ = color; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width < 0 ? 0 : width; }
  std::string fillRule() const { return fillRule_; }
  void setFillRule(const std::string& rule) { fillRule_ = rule; }
  CGLineCap lineCap() const { return lineCap_; }
  void setLineCap(CGLineCap cap) { lineCap_ = cap; }
  CGLineJoin lineJoin() const { return lineJoin_; }
  void setLineJoin(CGLineJoin join) { lineJoin_ = join; }
  // The stroked part of the path, each 0..1 of its length (0 and 1: all of it).
  double strokeStart() const { return strokeStart_; }
  void setStrokeStart(double start) { strokeStart_ = start; }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double end) { strokeEnd_ = end; }

  // The path on screen now: the model path, or where a "path" animation has it.
  CGPath presentationPath() const;
  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  void drawShape(CGContext& context, const CGPath& path, std::optional<UIColor> fill,
                 std::optional<UIColor> stroke, double lineWidth) const;

  CGPath path_;
  std::optional<UIColor> fillColor_ = UIColor::blackColor();
  std::optional<UIColor> strokeColor_;
  double lineWidth_ = 1;
  std::string fillRule_ = kCAFillRuleNonZero;
  CGLineCap lineCap_ = CGLineCap::Butt;
  CGLineJoin lineJoin_ = CGLineJoin::Miter;
  double strokeStart_ = 0, strokeEnd_ = 1;
};
