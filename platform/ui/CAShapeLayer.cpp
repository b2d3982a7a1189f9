/*
 * Draws a path on screen as its fill and then its stroke, over a shadow made of widened copies of
 * the same shape. drawInContext takes the path from presentationPath, so a running animation
 * shows, and sends both the shadow copies and the shape through drawShape.
 */
#include "platform/ui/CAShapeLayer.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"

CGPath CAShapeLayer::presentationPath() const {
  if (auto v = presentationValue("path"))
    if (auto* p = std::get_if<CGPath>(&*v)) return *p;
  return path_;
}

void CAShapeLayer::drawShape(CGContext& context, const CGPath& path, std::optional<UIColor> fill,
                             std::optional<UIColor> stroke, double lineWidth) const {
  if (fill) context.fillPath(path, fill->CGColor(), fillRule_ == kCAFillRuleEvenOdd);
  if (stroke) context.strokePath(path, stroke->CGColor(), lineWidth, lineCap_, strokeStart_, strokeEnd_);
}

void CAShapeLayer::drawInContext(CGContext& context, const CGRect& /*bounds*/) {
  auto path = presentationPath();
  // The join travels with the path, so it is set on this local copy and the model path stays as it
  // was.
  path.lineJoin = lineJoin_;
  if (CGPathIsEmpty(path)) return;
  // As for the renderer's view shadows, a few widening, fainter copies of what is drawn stand
  // in for the blur; a clear fill or stroke casts none.
  if (auto color = shadowColor(); color && shadowOpacity() > 0 && !shadowPath()) {
    const int steps = std::max(1, int(shadowRadius()));
    auto shade = [&](const std::optional<UIColor>& part) -> std::optional<UIColor> {
      if (!part || part->alpha <= 0) return std::nullopt;
      auto c = *color;
      // The opacity is shared among the copies: radius 3 and opacity 0.5 with an opaque colour and
      // fill give three copies of about 0.167 each.
      c.alpha *= shadowOpacity() * part->alpha / steps;
      return c;
    };
    context.saveGState();
    context.translateCTM(shadowOffset().width, shadowOffset().height);
    // Widest first: line width 1 and radius 3 give strokes of 7, 5 and 3.
    for (int i = steps; i >= 1; --i) drawShape(context, path, shade(fillColor_), shade(strokeColor_), lineWidth_ + 2 * i);
    context.restoreGState();
  }
  drawShape(context, path, fillColor_, strokeColor_, lineWidth_);
}
