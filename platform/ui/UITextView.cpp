#include "platform/ui/UITextView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UITouch.h"

UITextView::UITextView() { setBackgroundColor(UIColor::whiteColor()); }

UITextView::UITextView(const CGRect& frame) : UIScrollView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UITextView::setText(const std::string& text) {
  text_ = text;
  updateContentSize();
  setNeedsDisplay();
}

void UITextView::setEditable(bool e) {
  editable_ = e;
  if (!e) resignFirstResponder();
}

TextStyle UITextView::textStyle() const {
  TextStyle s = UITextStyleMake(font_, textColor_, alignment_);
  s.numberOfLines = 0;
  s.lineBreakMode = 0;
  return s;
}

void UITextView::updateContentSize() {
  const double width = bounds().size.width - inset_.left - inset_.right;
  auto size = TextLayout::measure(text_.empty() ? " " : text_, textStyle(), width > 0 ? width : 1);
  setContentSize({bounds().size.width, size.height + inset_.top + inset_.bottom});
}

bool UITextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto self = selfAs<UITextView>();
  if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this).value_or(true)) return false;
  return UIScrollView::becomeFirstResponder();
}

void UITextView::didBecomeFirstResponder() {
  UIKeyboard::inputDidFocus();
  if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
}

void UITextView::didResignFirstResponder() {
  UIKeyboard::inputDidBlur();
  if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
}

void UITextView::replace(NSRange range, size_t byteStart, size_t byteLength, const std::string& replacement) {
  auto self = selfAs<UITextView>();
  if (auto d = textViewDelegate(); d && !d->textView(*this, range, replacement).value_or(true)) return;
  text_.replace(byteStart, byteLength, replacement);
  updateContentSize();
  setNeedsDisplay();
  if (auto d = textViewDelegate()) d->textViewDidChange(*this);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
}

void UITextView::insertText(const std::string& text) {
  if (isFirstResponder()) replace({UTF16Length(text_), 0}, text_.size(), 0, text);
}

void UITextView::deleteBackward() {
  if (!isFirstResponder() || text_.empty()) return;
  const size_t bytes = UTF8LastCharacterBytes(text_);
  const std::string last = text_.substr(text_.size() - bytes);
  replace({UTF16Length(text_) - UTF16Length(last), UTF16Length(last)}, text_.size() - bytes, bytes, "");
}

void UITextView::touchesEnded(const UITouchList& touches) {
  UIScrollView::touchesEnded(touches);
  if (editable_ && !touches.empty() && CGRectContainsPoint(bounds(), touches.front()->locationInView(this)))
    becomeFirstResponder();
}

void UITextView::drawRect(CGContext& ctx, CGRect) {
  if (text_.empty()) return;
  const double width = bounds().size.width - inset_.left - inset_.right;
  if (width <= 0) return;
  auto style = textStyle();
  auto size = TextLayout::measure(text_, style, width);
  ctx.drawText(text_, CGRectMake(inset_.left, inset_.top, width, size.height), style);
}
