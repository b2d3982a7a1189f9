#pragma once
// Private to platform/graphics: builds a text layout for a cairo context from a TextStyle.
#include <string>

#include <pango/pangocairo.h>

#include "platform/graphics/TextStyle.h"

// The caller owns the returned layout (g_object_unref). `width` <= 0 means no wrapping width.
PangoLayout* buildPangoLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width);
