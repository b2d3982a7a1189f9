#include "platform/ui/UILabel.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UITextStyle.h"

UILabel::UILabel() { setUserInteractionEnabled(false); }

UILabel::UILabel(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void UILabel::setFont(const UIFont& font) {
  font_ = font;
  setNeedsDisplay();
}

void UILabel::setTextColor(const UIColor& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void UILabel::setTextAlignment(int64_t alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(int64_t lines) {
  lines_ = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}

void UILabel::setLineBreakMode(int64_t mode) {
  lineBreak_ = mode;
  setNeedsDisplay();
}

TextStyle UILabel::textStyle() const {
  TextStyle s = UITextStyleMake(font_, textColor_, alignment_);
  s.numberOfLines = lines_;
  // Several lines wrap by words unless a wrapping mode is asked for.
  s.lineBreakMode = lines_ != 1 && lineBreak_ >= NSLineBreakByClipping ? NSLineBreakByWordWrapping : lineBreak_;
  return s;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  auto style = textStyle();
  style.alignment = NSTextAlignmentLeft;
  double limit = lines_ == 1 ? 0 : size.width;
  return TextLayout::measure(text_, style, limit);
}

void UILabel::drawRect(CGContext& ctx, CGRect) {
  if (text_.empty()) return;
  auto style = textStyle();
  auto b = bounds();
  auto needed = TextLayout::measure(text_, style, b.size.width);
  const double y = b.origin.y + std::max(0.0, (b.size.height - needed.height) / 2);
  ctx.drawText(text_, CGRectMake(b.origin.x, y, b.size.width, std::min(needed.height, b.size.height)), style);
}
