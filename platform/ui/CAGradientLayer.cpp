/*
 * Paints a linear gradient over the layer's bounds, or nothing when there are no colours.
 */
#include "platform/ui/CAGradientLayer.h"

#include "platform/graphics/CGContext.h"

void CAGradientLayer::drawInContext(CGContext& context, const CGRect& bounds) {
  if (colors_.empty()) return;
  std::vector<CGColor> colors;
  for (const auto& c : colors_) colors.push_back(c.CGColor());
  // Unit point to bounds point: in bounds at (10, 0) sized 100 x 40, (0.5, 1) becomes (60, 40).
  auto at = [&](CGPoint unit) {
    return CGPointMake(bounds.origin.x + unit.x * bounds.size.width, bounds.origin.y + unit.y * bounds.size.height);
  };
  context.drawLinearGradient(bounds, colors, locations_, at(startPoint_), at(endPoint_));
}
