/*
 * Measures and draws text along two paths: plain text through TextLayout and the context's
 * drawText, attributed text through the CTFramesetter functions. text_ also holds the characters
 * of an attributed text, so emptiness is tested on it alone. The styling is put together from the
 * label's fields at each measuring or drawing, so the setters just store a value and ask for a
 * redraw.
 */
#include "platform/ui/UILabel.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UITextAttributes.h"
#include "platform/ui/UITextStyle.h"

UILabel::UILabel() { setUserInteractionEnabled(false); }

UILabel::UILabel(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(const std::string& text) {
  // With an attributed text set, even equal text must go through, to drop the styling.
  if (text == text_ && !attributedText_) return;
  text_ = text;
  attributedText_.reset();
  setNeedsDisplay();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
  // Read before the move below, which leaves `text` without its contents.
  text_ = text ? text->string() : std::string();
  attributedText_ = std::move(text);
  setNeedsDisplay();
}

// Needs attributedText_ to be set, since it is dereferenced unchecked; both callers test it first.
NSAttributedString UILabel::filledAttributedText() const {
  NSAttributedString filled = *attributedText_;
  NSParagraphStyle paragraph;
  paragraph.alignment = alignment_;
  // Walks the runs of the original while changing the copy, so the list being walked stays as it
  // is.
  for (const auto& run : attributedText_->runs()) {
    NSTextAttributes attributes = run.attributes;
    if (!attributes.font) attributes.font = NSFontDescriptionFromUIFont(font_);
    if (!attributes.foregroundColor || (highlighted_ && highlightedTextColor_))
      attributes.foregroundColor = CGColorFromUIColor(shownTextColor());
    if (!attributes.paragraphStyle) attributes.paragraphStyle = paragraph;
    filled.setAttributes(attributes, run.range);
  }
  return filled;
}

void UILabel::setFont(const UIFont& font) {
  font_ = font;
  setNeedsDisplay();
}

void UILabel::setTextColor(const UIColor& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void UILabel::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(std::optional<UIColor> color) {
  highlightedTextColor_ = std::move(color);
  setNeedsDisplay();
}

UIColor UILabel::shownTextColor() const {
  return highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
}

void UILabel::setTextAlignment(int64_t alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(int64_t lines) {
  // A negative count becomes 0, which, like any count but 1, lets the text wrap.
  lines_ = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}

void UILabel::setLineBreakMode(int64_t mode) {
  lineBreak_ = mode;
  setNeedsDisplay();
}

// With 3 lines, truncating at the tail (4) turns into word wrapping, while character wrapping (1)
// stays. With one line the mode is used as set.
TextStyle UILabel::textStyle() const {
  TextStyle s = UITextStyleMake(font_, shownTextColor(), alignment_);
  s.numberOfLines = lines_;
  // Several lines wrap by words unless a wrapping mode is asked for.
  s.lineBreakMode = lines_ != 1 && lineBreak_ >= NSLineBreakByClipping ? NSLineBreakByWordWrapping : lineBreak_;
  return s;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  if (attributedText_)
    return CTFramesetterSuggestFrameSizeWithConstraints(filledAttributedText(), {lines_ == 1 ? 0 : size.width, 0});
  auto style = textStyle();
  style.alignment = NSTextAlignmentLeft;
  // A limit of 0 leaves one line unbounded, so the result can be wider than the size offered.
  double limit = lines_ == 1 ? 0 : size.width;
  return TextLayout::measure(text_, style, limit);
}

void UILabel::drawRect(CGContext& ctx, CGRect) {
  if (text_.empty()) return;
  auto b = bounds();
  if (attributedText_) {
    const auto text = filledAttributedText();
    const CGSize needed = CTFramesetterSuggestFrameSizeWithConstraints(text, {lines_ == 1 ? 0 : b.size.width, 0});
    const double height = std::min(needed.height, b.size.height);
    // One line never wraps: a longer one is cut at the bounds.
    const double width = lines_ == 1 ? std::max(needed.width, b.size.width) : b.size.width;
    // Text 20 high in bounds 50 high starts 15 down. Taller text was cut to the bounds' height
    // above, so it starts at the top.
    const double y = b.origin.y + std::max(0.0, (b.size.height - height) / 2);
    // Frame drawing is y-up: flip about the text's rectangle.
    ctx.saveGState();
    // Together the two steps send y to 2 * top + height - y: with top 15 and height 20, 15 becomes
    // 35 and 35 becomes 15, so the rectangle lands on itself, upside down.
    ctx.translateCTM(0, 2 * y + height);
    ctx.scaleCTM(1, -1);
    ctx.clipToRect(CGRectMake(b.origin.x, y, b.size.width, height));
    CTFrameDraw(text, CGRectMake(b.origin.x, y, width, height), ctx);
    ctx.restoreGState();
    return;
  }
  auto style = textStyle();
  // Only the height is used, for centring; drawText gets the full width, which leaves the
  // alignment room to act.
  auto needed = TextLayout::measure(text_, style, b.size.width);
  const double y = b.origin.y + std::max(0.0, (b.size.height - needed.height) / 2);
  ctx.drawText(text_, CGRectMake(b.origin.x, y, b.size.width, std::min(needed.height, b.size.height)), style);
}
