#pragma once
// A view that shows text in a font, colour and alignment, on one line or wrapped, centred
// vertically as the platform does. Not interactive by default. Main thread only.
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

// NSTextAlignment and NSLineBreakMode, as the platform numbers them.
inline constexpr int64_t NSTextAlignmentLeft = 0;
inline constexpr int64_t NSTextAlignmentCenter = 1;
inline constexpr int64_t NSTextAlignmentRight = 2;
inline constexpr int64_t NSTextAlignmentJustified = 3;
inline constexpr int64_t NSTextAlignmentNatural = 4;
inline constexpr int64_t NSLineBreakByWordWrapping = 0;
inline constexpr int64_t NSLineBreakByCharWrapping = 1;
inline constexpr int64_t NSLineBreakByClipping = 2;
inline constexpr int64_t NSLineBreakByTruncatingHead = 3;
inline constexpr int64_t NSLineBreakByTruncatingTail = 4;
inline constexpr int64_t NSLineBreakByTruncatingMiddle = 5;

class UILabel : public UIView {
 public:
  UILabel();
  explicit UILabel(const CGRect& frame);

  std::string text() const { return text_; }
  // Plain text; drops an attributed text.
  void setText(const std::string& text);
  // Styled text, whose `text` is its string. Runs without a font, colour or paragraph style
  // take the label's font, colour and alignment.
  const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<NSAttributedString> text);
  UIFont font() const { return font_; }
  void setFont(const UIFont& font);
  UIColor textColor() const { return textColor_; }
  void setTextColor(const UIColor& color);
  // While highlighted the whole text takes highlightedTextColor, when there is one.
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  std::optional<UIColor> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<UIColor> color);
  int64_t textAlignment() const { return alignment_; }
  void setTextAlignment(int64_t alignment);
  int64_t numberOfLines() const { return lines_; }
  void setNumberOfLines(int64_t lines);
  int64_t lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(int64_t mode);

  CGSize sizeThatFits(CGSize size) const override;
  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override { return {text_}; }
  TextStyle textStyle() const;

 private:
  // The attributed text with the label's own attributes in the gaps.
  NSAttributedString filledAttributedText() const;
  // The colour the text is drawn in now.
  UIColor shownTextColor() const;

  std::string text_;
  std::optional<NSAttributedString> attributedText_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
  bool highlighted_ = false;
  std::optional<UIColor> highlightedTextColor_;
  int64_t alignment_ = NSTextAlignmentNatural;
  int64_t lines_ = 1;
  int64_t lineBreak_ = NSLineBreakByTruncatingTail;
};
