/*
 * Builds one Pango layout in a fixed order: context resolution first, then the font, the text, the
 * width and alignment, and last the line limit and ellipsis. Sizes and widths are multiplied by
 * PANGO_SCALE because Pango counts in 1/1024 units. The line limit and ellipsis are set just when
 * a width is given, so a caller passing 0 gets neither and has to apply numberOfLines itself.
 */
#include "platform/graphics/PangoLayoutBuilder.h"

#include <cmath>

#include "platform/graphics/FontConfiguration.h"

PangoLayout* buildPangoLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width) {
  FontConfiguration::install();
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Points map to cairo user units one to one; fix the resolution so sizes do not follow
  // the machine's font settings.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
  pango_cairo_update_layout(cr, layout);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  // An absolute size is not scaled by the resolution: 17 becomes 17408 units whatever it is. Sizes
  // given in points inside markup still depend on the resolution set above.
  pango_font_description_set_absolute_size(font, style.pointSize * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the description.
  pango_font_description_free(font);
  if (style.markup) pango_layout_set_markup(layout, text.c_str(), int(text.size()));
  else pango_layout_set_text(layout, text.c_str(), int(text.size()));
  // A width of 100.5 becomes 102912 units.
  if (width > 0) pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
  switch (style.alignment) {
    case 1: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case 2: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case 3: pango_layout_set_justify(layout, TRUE); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
  }
  const bool wraps = style.numberOfLines != 1 && (style.lineBreakMode == 0 || style.lineBreakMode == 1);
  pango_layout_set_wrap(layout, style.lineBreakMode == 1 ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD);
  if (width > 0) {
    // A negative height is a number of lines per paragraph, a positive one would be a measure in
    // Pango units. So -2 ellipsizes at the second line, and -1000 leaves the truncating modes room
    // when no limit is set.
    if (style.numberOfLines > 0) pango_layout_set_height(layout, -int(style.numberOfLines));
    else pango_layout_set_height(layout, -1000);
    if (!wraps && style.numberOfLines == 1) pango_layout_set_height(layout, -1);
    switch (style.lineBreakMode) {
      case 3: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
      case 4: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
      case 5: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
      case 2: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE); break;
      // The wrapping modes 0 and 1 land here: with a limit the last allowed line ends in an
      // ellipsis, without one the text runs on.
      default:
        pango_layout_set_ellipsize(layout, style.numberOfLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    }
  }
  return layout;
}
