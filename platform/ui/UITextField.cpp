/*
 * Edits a UTF-8 string at its end and draws it. Typed text and backspaces act only while the field
 * has focus, and both go through replace, where the delegate may refuse before the text changes
 * and listeners are told. Focus changes ask the delegate first and report to it from the did hooks
 * once they have happened. Delegate ranges count UTF-16 units while the string is cut by bytes, so
 * both measures are worked out side by side.
 */
#include "platform/ui/UITextField.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UITouch.h"

size_t UTF16Length(const std::string& s) {
  size_t units = 0;
  // The first byte of a character gives its length, so the text must be well-formed UTF-8.
  // Four-byte characters count as two units, a surrogate pair: "a" and an emoji make 5 bytes but 3
  // units.
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

size_t UTF8LastCharacterBytes(const std::string& s) {
  size_t i = s.size();
  while (i > 0) {
    --i;
    // Continuation bytes have the form 10xxxxxx, so the walk back stops at the byte that starts
    // the character.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
  }
  return s.size() - i;
}

void UITextField::setText(const std::string& text) {
  // Text set from code asks no delegate and sends no editing event; equal text does not even
  // redraw.
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

bool UITextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto self = selfAs<UITextField>();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this).value_or(true)) return false;
  return UIControl::becomeFirstResponder();
}

bool UITextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto self = selfAs<UITextField>();
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this).value_or(true)) return false;
  return UIControl::resignFirstResponder();
}

void UITextField::didBecomeFirstResponder() {
  UIKeyboard::inputDidFocus();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  setNeedsDisplay();
}

void UITextField::didResignFirstResponder() {
  UIKeyboard::inputDidBlur();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  setNeedsDisplay();
}

void UITextField::replace(NSRange range, size_t byteStart, size_t byteLength, const std::string& replacement) {
  auto self = selfAs<UITextField>();
  if (auto d = delegate(); d && !d->textField(*this, range, replacement).value_or(true)) return;
  // The delegate was asked while text_ still held the old text; listeners below read the new one.
  text_.replace(byteStart, byteLength, replacement);
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, self);
}

void UITextField::insertText(const std::string& text) {
  if (!isFirstResponder()) return;
  if (text == "\n") {
    auto self = selfAs<UITextField>();
    // The return key adds no text and the delegate's answer is not used. A delegate that wants to
    // end editing resigns the field itself.
    if (auto d = delegate()) d->textFieldShouldReturn(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return;
  }
  replace({UTF16Length(text_), 0}, text_.size(), 0, text);
}

void UITextField::deleteBackward() {
  if (!isFirstResponder() || text_.empty()) return;
  const size_t bytes = UTF8LastCharacterBytes(text_);
  const std::string last = text_.substr(text_.size() - bytes);
  // For "a" and a four-byte emoji the delegate is shown {1, 2}, while 4 bytes are cut from byte 1.
  replace({UTF16Length(text_) - UTF16Length(last), UTF16Length(last)}, text_.size() - bytes, bytes, "");
}

void UITextField::touchesEnded(const UITouchList& touches) {
  // Read before the base call, which may end the tracking.
  const bool wasTracking = isTracking();
  UIControl::touchesEnded(touches);
  if (wasTracking && !touches.empty() && CGRectContainsPoint(bounds(), touches.front()->locationInView(this)))
    becomeFirstResponder();
}

void UITextField::drawRect(CGContext& ctx, CGRect) {
  auto b = bounds();
  if (borderStyle_ == UITextBorderStyle::RoundedRect) {
    ctx.fillRect(b, {1, 1, 1, 1}, 5);
    ctx.strokeRect(b, {0.8, 0.8, 0.8, 1}, 1, 5);
  } else if (borderStyle_ != UITextBorderStyle::None) {
    ctx.strokeRect(b, {0.2, 0.2, 0.2, 1}, 1);
  }
  const bool showPlaceholder = text_.empty();
  std::string shown = showPlaceholder ? placeholder_ : text_;
  if (!showPlaceholder && secure_) {
    shown.clear();
    // One bullet for each UTF-16 unit, so an emoji shows two.
    for (size_t i = 0, n = UTF16Length(text_); i < n; ++i) shown += "\u2022";
  }
  TextStyle style = UITextStyleMake(font_, showPlaceholder ? UIColor{0.7, 0.7, 0.72, 1} : textColor_, alignment_);
  style.lineBreakMode = 2;
  const double pad = borderStyle_ == UITextBorderStyle::None ? 0 : 7;
  auto area = CGRectInset(b, pad, 0);
  // With a border, a field narrower than 14 points has no room left after the padding.
  if (CGRectIsNull(area) || shown.empty()) return;
  auto size = TextLayout::measure(shown, style, area.size.width);
  ctx.drawText(shown, CGRectMake(area.origin.x, area.origin.y + (area.size.height - size.height) / 2, area.size.width, size.height),
               style);
}

std::vector<std::string> UITextField::accessibilityTitles() const {
  std::vector<std::string> out;
  if (!placeholder_.empty()) out.push_back(placeholder_);
  if (!text_.empty() && !secure_) out.push_back(text_);
  return out;
}
