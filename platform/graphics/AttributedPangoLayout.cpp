/*
 * Turns an attributed string into a Pango layout and reads a layout's lines back as boxes in
 * points. The first character's attributes supply the base font and the paragraph style for the
 * whole layout; each run then adds its own font and colour over its byte range. Pango measures in
 * units of 1/PANGO_SCALE, so sizes are multiplied on the way in and divided on the way out.
 */
#include "platform/graphics/AttributedPangoLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/FontConfiguration.h"
#include "platform/graphics/NSAttributedString.h"

namespace {
// The caller frees the result. The absolute size is not scaled by the font resolution: 12 points
// become 12 * 1024 = 12288 units.
PangoFontDescription* fontDescription(const NSFontDescription& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.c_str());
  pango_font_description_set_absolute_size(d, font.pointSize * PANGO_SCALE);
  pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// Clamping keeps out-of-range colours from wrapping in 16 bits; 0.5 becomes 32768.
guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }
}  // namespace

PangoLayout* buildAttributedPangoLayout(cairo_t* cr, const NSAttributedString& text, double width) {
  FontConfiguration::install();
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Points are cairo user units one to one, whatever the machine's font settings.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
  pango_cairo_update_layout(cr, layout);
  const auto first = text.attributesAtIndex(0);
  PangoFontDescription* base = fontDescription(first.font.value_or(NSFontDescription{}));
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);
  pango_layout_set_text(layout, text.string().c_str(), int(text.string().size()));

  PangoAttrList* list = pango_attr_list_new();
  const auto& s = text.string();
  for (const auto& run : text.runs()) {
    // Pango marks attribute ranges in UTF-8 bytes, so the run's string positions are converted
    // first.
    const auto start = guint(NSStringByteOffset(s, run.range.location));
    const auto end = guint(NSStringByteOffset(s, NSMaxRange(run.range)));
    auto add = [&](PangoAttribute* a) {
      a->start_index = start, a->end_index = end;
      pango_attr_list_insert(list, a);
    };
    PangoFontDescription* d = fontDescription(run.attributes.font.value_or(NSFontDescription{}));
    add(pango_attr_font_desc_new(d));
    // The attribute holds its own copy of the description, so this one can go.
    pango_font_description_free(d);
    const CGColor c = run.attributes.foregroundColor.value_or(CGColor{0, 0, 0, 1});
    add(pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)));
    // Pango's alpha attribute starts at 1, so a fully clear colour is set to 1 of 65535, which is
    // practically invisible.
    add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))));
  }
  pango_layout_set_attributes(layout, list);
  // The layout keeps its own reference to the list, so only ours is dropped.
  pango_attr_list_unref(list);

  const auto style = first.paragraphStyle.value_or(NSParagraphStyle{});
  pango_layout_set_spacing(layout, int(std::lround(style.lineSpacing * PANGO_SCALE)));
  switch (style.alignment) {
    case 1: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case 2: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    // Justifying is a separate switch from alignment, which stays at Pango's default of left.
    case 3: pango_layout_set_justify(layout, TRUE); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
  }
  // PANGO_WRAP_WORD_CHAR breaks between words, and inside a word only when it does not fit on a
  // line.
  pango_layout_set_wrap(layout, style.lineBreakMode == 1 ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  // Without a set width, Pango does not wrap. A width of 100.5 becomes 102912 units, rounded down
  // so that lines do not exceed the space given.
  if (width > 0) pango_layout_set_width(layout, int(std::floor(width * PANGO_SCALE)));
  return layout;
}

std::vector<PangoLineBox> pangoLineBoxes(PangoLayout* layout) {
  std::vector<PangoLineBox> boxes;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  int index = 0;
  // The body runs before the first test because even an empty layout has one line.
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle logical;
    // The iterator gives extents from the layout's origin, so boxes of later lines already include
    // the height above them. A logical x of 2560 becomes 2.5 points.
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    PangoLineBox box;
    box.byteStart = size_t(line->start_index);
    box.byteEnd = size_t(line->start_index + line->length);
    box.x = double(logical.x) / PANGO_SCALE;
    box.y = double(logical.y) / PANGO_SCALE;
    box.width = double(logical.width) / PANGO_SCALE;
    box.height = double(logical.height) / PANGO_SCALE;
    box.baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
    box.index = index++;
    boxes.push_back(box);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return boxes;
}
