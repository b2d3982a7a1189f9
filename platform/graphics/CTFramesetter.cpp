/*
 * Measures and draws attributed text through Pango. Each function builds its own layout for a
 * width, walks the layout's line boxes against a height with half a point to spare, and releases
 * the layout itself; empty text returns before any is built.
 */
#include "platform/graphics/CTFramesetter.h"

#include <cmath>

#include "platform/graphics/AttributedPangoLayout.h"
#include "platform/graphics/CGContextAccess.h"
#include "platform/graphics/NSAttributedString.h"

namespace {
// 0 stands for no limit: 1e9 and -5 both become 0, while 120 stays 120.
double limit(double v) { return (v <= 0 || v > 1e7) ? 0 : v; }
}  // namespace

CGSize CTFramesetterSuggestFrameSizeWithConstraints(const NSAttributedString& text, CGSize constraints) {
  if (text.length() == 0) return {0, 0};
  PangoMeasureContext mc;
  PangoLayout* layout = buildAttributedPangoLayout(mc.cr, text, limit(constraints.width));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const auto boxes = pangoLineBoxes(layout);
  g_object_unref(layout);
  double width = 0;
  for (const auto& b : boxes) width = std::max(width, b.width);
  double height = double(logical.height) / PANGO_SCALE;
  if (const double maxHeight = limit(constraints.height); maxHeight > 0) {
    // Whole lines only, as many as fit.
    double fitted = 0;
    // With line bottoms at 24, 48 and 72, a limit of 50 gives 48; a limit of 10 fits no line and
    // gives 0.
    for (const auto& b : boxes)
      if (b.y + b.height <= maxHeight + 0.5) fitted = b.y + b.height;
    height = fitted;
  }
  return {std::ceil(width), std::ceil(height)};
}

void CTFrameDraw(const NSAttributedString& text, const CGRect& frameRect, CGContext& context) {
  if (text.length() == 0) return;
  const CGRect r = CGRectStandardize(frameRect);
  CGContextAccess::paint(context, [&](cairo_t* cr) {
    cairo_save(cr);
    // The frame's top is its maximum y; below it, lines go down the page.
    cairo_translate(cr, r.origin.x, r.origin.y + r.size.height);
    // Pango's y grows downwards, so without this flip the lines would climb from the top and the
    // glyphs stand upside down.
    cairo_scale(cr, 1, -1);
    PangoLayout* layout = buildAttributedPangoLayout(cr, text, r.size.width);
    for (const auto& b : pangoLineBoxes(layout)) {
      if (b.y + b.height > r.size.height + 0.5) break;
      cairo_move_to(cr, b.x, b.baseline);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, b.index));
    }
    g_object_unref(layout);
    cairo_restore(cr);
  });
}
