/*
 * Turns the storage's text into cached line records and answers from them. Questions about lines
 * go through lines(), which builds a Pango layout only when the text, the container's size or its
 * padding differ from those of the last one. Enumeration and the used rectangle read just the
 * records; drawing builds the layout again on the target context and uses the records to choose
 * its lines. Only the first container takes part. Without a storage or a container there are no
 * lines, and nothing is enumerated or drawn.
 */
#include "platform/graphics/NSLayoutManager.h"

#include <algorithm>

#include "platform/graphics/AttributedPangoLayout.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGContextAccess.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"

namespace {
constexpr double kNoWrap = 1e7;
}

void NSLayoutManager::addTextContainer(const std::shared_ptr<NSTextContainer>& container) {
  if (!container) return;
  container->setLayoutManager(weak_from_this());
  containers_.push_back(container);
}

double NSLayoutManager::layoutWidth() const {
  if (containers_.empty()) return 0;
  const auto& c = *containers_.front();
  const double w = c.size().width;
  // 0 means no wrapping, so a container too narrow for its padding must not reach it: with a
  // padding of 5, a width of 300 gives 290 and a width of 8 gives 1, not -2.
  return (w <= 0 || w > kNoWrap) ? 0 : std::max(1.0, w - 2 * c.lineFragmentPadding());
}

const std::vector<NSLayoutManager::Line>& NSLayoutManager::lines() const {
  static const std::vector<Line> none;
  auto storage = textStorage();
  if (!storage || containers_.empty()) return none;
  const auto& container = *containers_.front();
  const NSAttributedString& text = *storage;
  // The text is compared by value with a copy, so an edit needs no notification to be seen.
  if (laidOut_ && *laidOut_ == text && laidOutSize_ == container.size() &&
      laidOutPadding_ == container.lineFragmentPadding())
    return lines_;
  laidOut_ = text, laidOutSize_ = container.size(), laidOutPadding_ = container.lineFragmentPadding();
  lines_.clear();
  if (text.length() == 0) return lines_;
  PangoMeasureContext mc;
  PangoLayout* layout = buildAttributedPangoLayout(mc.cr, text, layoutWidth());
  const auto boxes = pangoLineBoxes(layout);
  g_object_unref(layout);
  const double pad = container.lineFragmentPadding();
  const auto& s = text.string();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto& b = boxes[i];
    // A last, empty line after a line break is the extra line fragment, not a line.
    if (i > 0 && b.byteStart >= s.size()) break;
    // For "a\n" the second box starts at byte 2, the text's size, so the first line is already the
    // last: it keeps its own height, without spacing, and its range runs to the text's end.
    const bool last = i + 1 == boxes.size() || boxes[i + 1].byteStart >= s.size();
    const double height = last ? b.height : boxes[i + 1].y - b.y;
    // Boxes count UTF-8 bytes and ranges UTF-16 units: after a 4-byte emoji and a line break, byte
    // 5 is unit 3.
    const size_t from = NSStringUTF16Offset(s, b.byteStart);
    const size_t to = last ? text.length() : NSStringUTF16Offset(s, boxes[i + 1].byteStart);
    const double fragmentWidth = layoutWidth() > 0 ? container.size().width : b.width + 2 * pad;
    // Box positions leave the padding out. Text at b.x sits at b.x + pad in the container, so a
    // rectangle with padding on both sides starts at b.x again.
    lines_.push_back({CGRectMake(0, b.y, fragmentWidth, height), CGRectMake(b.x, b.y, b.width + 2 * pad, height),
                      {from, to - from}, b.index});
  }
  return lines_;
}

size_t NSLayoutManager::numberOfGlyphs() const {
  auto storage = textStorage();
  return storage ? storage->length() : 0;
}

NSRange NSLayoutManager::glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange) const {
  const size_t n = numberOfGlyphs();
  const size_t from = std::min(range.location, n);
  const NSRange out{from, std::min(range.length, n - from)};
  if (actualCharacterRange) *actualCharacterRange = out;
  return out;
}

NSRange NSLayoutManager::characterRangeForGlyphRange(NSRange range, NSRange* actualGlyphRange) const {
  return glyphRangeForCharacterRange(range, actualGlyphRange);
}

void NSLayoutManager::enumerateLineFragmentsForGlyphRange(NSRange glyphRange, const LineFragmentBlock& block) const {
  const auto lines = this->lines();  // a copy: the block may change the text
  for (const auto& line : lines) {
    // An empty range is a position: {4, 0} touches the line {4, 15} but not {0, 4}, and a position
    // at the text's end touches none.
    const bool touches = glyphRange.length == 0
                             ? (glyphRange.location >= line.range.location && glyphRange.location < NSMaxRange(line.range))
                             : (glyphRange.location < NSMaxRange(line.range) && line.range.location < NSMaxRange(glyphRange));
    if (!touches) continue;
    bool stop = false;
    block(line.rect, line.usedRect, *containers_.front(), line.range, stop);
    if (stop) return;
  }
}

CGRect NSLayoutManager::usedRectForTextContainer(const NSTextContainer&) const {
  CGRect out = CGRectZero;
  bool first = true;
  for (const auto& line : lines()) out = first ? line.usedRect : CGRectUnion(out, line.usedRect), first = false;
  return out;
}

void NSLayoutManager::drawBackgroundForGlyphRange(NSRange, CGPoint) {}

void NSLayoutManager::drawGlyphsForGlyphRange(NSRange glyphRange, CGPoint origin, CGContext& context) const {
  auto storage = textStorage();
  const auto& lines = this->lines();
  if (!storage || lines.empty()) return;
  const double pad = containers_.front()->lineFragmentPadding();
  CGContextAccess::paint(context, [&](cairo_t* cr) {
    // The cache holds no PangoLayout. Building from the same text and width is what keeps
    // layoutLine pointing at the same line here.
    PangoLayout* layout = buildAttributedPangoLayout(cr, *storage, layoutWidth());
    const auto boxes = pangoLineBoxes(layout);
    for (const auto& line : lines) {
      if (!(glyphRange.location < NSMaxRange(line.range) && line.range.location < NSMaxRange(glyphRange))) continue;
      const auto& box = boxes[size_t(line.layoutLine)];
      // Pango draws a line from the left end of its baseline, not its top, and the padding has to
      // be added by hand.
      cairo_move_to(cr, origin.x + pad + box.x, origin.y + box.baseline);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, line.layoutLine));
    }
    g_object_unref(layout);
  });
}
