/*
 * Measures with the same layout builder that drawing uses, on a throwaway 1 x 1 surface, and
 * splits text into user-visible characters with Pango's break analysis. Sizes come back from Pango
 * in its own units and are turned into points here.
 */
#include "platform/graphics/TextLayout.h"

#include <cmath>

#include "platform/graphics/PangoLayoutBuilder.h"

namespace {
struct MeasureContext {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  ~MeasureContext() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};
}  // namespace

CGSize TextLayout::measure(const std::string& text, const TextStyle& style, double maxWidth) {
  // Without this, empty text would still get the height of one line.
  if (text.empty()) return {0, 0};
  MeasureContext mc;
  PangoLayout* layout = buildPangoLayout(mc.cr, text, style, maxWidth);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  int lines = pango_layout_get_line_count(layout);
  g_object_unref(layout);
  double width = std::ceil(double(w) / PANGO_SCALE), height = std::ceil(double(h) / PANGO_SCALE);
  // Line breaks in the text make lines even with no width, where the builder sets no limit. Three
  // lines against a limit of 2 are cut to twice the line height.
  if (style.numberOfLines > 0 && lines > style.numberOfLines)
    height = std::ceil(lineHeight(style) * double(style.numberOfLines));
  if (maxWidth > 0) width = std::min(width, maxWidth);
  return {width, height};
}

double TextLayout::lineHeight(const TextStyle& style) {
  MeasureContext mc;
  PangoLayout* layout = buildPangoLayout(mc.cr, "Ag", style, 0);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  g_object_unref(layout);
  return double(h) / PANGO_SCALE;
}

std::vector<NSRange> TextLayout::rangesOfComposedCharacterSequences(const std::string& utf8) {
  std::vector<NSRange> out;
  if (utf8.empty() || !g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr)) return out;
  const auto chars = size_t(g_utf8_strlen(utf8.data(), gssize(utf8.size())));
  // Pango describes the positions between characters, one more than there are characters.
  std::vector<PangoLogAttr> attrs(chars + 1);
  pango_get_log_attrs(utf8.data(), int(utf8.size()), -1, pango_language_get_default(), attrs.data(), int(attrs.size()));
  size_t unit = 0, start = 0;
  const char* p = utf8.data();
  for (size_t i = 0; i < chars; ++i) {
    // A cursor position closes the running sequence. For e, a combining acute and an emoji above
    // U+FFFF, the mark is no cursor position, so the ranges are {0, 2} and {2, 2}.
    if (i > 0 && attrs[i].is_cursor_position) out.push_back({start, unit - start}), start = unit;
    unit += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    p = g_utf8_next_char(p);
  }
  out.push_back({start, unit - start});
  return out;
}
