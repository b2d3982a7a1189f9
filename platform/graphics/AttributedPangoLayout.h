#pragma once
// Private to platform/graphics: the text library's layout of an attributed string, and its
// lines as boxes in points, for the layout manager and the frame setter.
#include <cstddef>
#include <vector>

#include <pango/pangocairo.h>

class NSAttributedString;

// The caller owns the layout (g_object_unref). `width` <= 0 lays every paragraph on one line.
PangoLayout* buildAttributedPangoLayout(cairo_t* cr, const NSAttributedString& text, double width);

struct PangoLineBox {
  size_t byteStart = 0, byteEnd = 0;  // the line's text, its line break excluded
  double x = 0, y = 0, width = 0, height = 0;  // the logical box, in points from the layout's origin
  double baseline = 0;                         // from the layout's top
  int index = 0;
};
std::vector<PangoLineBox> pangoLineBoxes(PangoLayout* layout);

// A one-pixel context for measuring; owns its surface.
struct PangoMeasureContext {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoMeasureContext() = default;
  PangoMeasureContext(const PangoMeasureContext&) = delete;
  PangoMeasureContext& operator=(const PangoMeasureContext&) = delete;
  ~PangoMeasureContext() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};
