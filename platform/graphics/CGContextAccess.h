#pragma once
// Private to platform/graphics: the drawing library's context behind a CGContext, and its
// painting with the context's shadow, for the text drawing that lives in other files.
#include <functional>

#include <cairo.h>

class CGContext;

struct CGContextAccess {
  static cairo_t* cairo(CGContext& context);
  // Runs `draw` on the context; with a shadow set, the drawing is composed over its shadow.
  static void paint(CGContext& context, const std::function<void(cairo_t*)>& draw);
};
