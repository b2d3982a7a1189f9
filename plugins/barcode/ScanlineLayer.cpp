/*
 * Paints the line as two mirrored horizontal gradients, transparent to opaque over the left half
 * and back again over the right, each made of thin flat fills inside a clip.
 */
#include "plugins/barcode/ScanlineLayer.h"

#include <cmath>

#include "platform/graphics/CGContext.h"

void ScanlineLayer::drawInContext(CGContext& context, const CGRect& bounds) {
  const UIColor k = scanbarColor_.value_or(UIColor{1, 0, 0, 1});
  // Both ends share one hue and differ only in alpha, so an alpha set in the page's colour is
  // dropped.
  const CGColor k0{k.red, k.green, k.blue, 0};
  const CGColor k1{k.red, k.green, k.blue, 1};
  const double half = bounds.size.width / 2;
  fillHorizontalGradient(context, k0, k1, CGRect{bounds.origin, {half, bounds.size.height}});
  fillHorizontalGradient(context, k1, k0, CGRect{{bounds.origin.x + half, bounds.origin.y}, {half, bounds.size.height}});
}

void fillHorizontalGradient(CGContext& context, const CGColor& first, const CGColor& second, const CGRect& rect) {
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  context.saveGState();
  context.clipToRect(rect);
  // Bands a pixel wide, each in the colour at its middle, from the left edge to the right.
  const double step = 1 / context.scale();
  // Rounding up leaves no gap at the right: 10.25 points at scale 2 make 20.5 bands, so 21 are
  // drawn and the clip cuts the last.
  const int bands = static_cast<int>(std::ceil(rect.size.width / step));
  for (int i = 0; i < bands; ++i) {
    const double t = (i + 0.5) / bands;
    const CGColor c{first.red + (second.red - first.red) * t, first.green + (second.green - first.green) * t,
                    first.blue + (second.blue - first.blue) * t, first.alpha + (second.alpha - first.alpha) * t};
    context.fillRect(CGRect{{rect.origin.x + i * step, rect.origin.y}, {step, rect.size.height}}, c);
  }
  context.restoreGState();
}
