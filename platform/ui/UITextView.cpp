/*
 * Edits and draws attributed text kept in a text storage, laid out by a layout manager into a
 * container as wide as the view inside its insets. Keyboard input, pastes and compositions end up
 * in replace, which asks the delegate, changes the storage and moves the caret; the caller then
 * settles the marked range and calls textDidChange, which resizes the content and tells listeners.
 * Setters called from code skip the delegate and the notification. Ranges count UTF-16 units
 * throughout, and typingAttributes_ holds the look of text typed next.
 */
#include "platform/ui/UITextView.h"

#include <algorithm>

#include "platform/device/InputMethod.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSLayoutManager.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITouch.h"

namespace {
// Tall enough that layout does not stop at the bottom of the view; the surplus is scrolled.
constexpr double kUnlimitedHeight = 1e7;

NSFontDescription fontDescription(const UIFont& f) { return {f.familyName, f.pointSize, f.bold, f.italic}; }
UIFont uiFont(const NSFontDescription& f) { return {f.family, f.pointSize, f.bold, f.italic}; }
}  // namespace

// A container that already leads to a storage is adopted with it, so the view shows that text.
// Otherwise a new storage and layout manager are built around the given container, or around a new
// one.
UITextView::UITextView(const CGRect& frame, std::shared_ptr<NSTextContainer> textContainer)
    : UIScrollView(frame), container_(std::move(textContainer)) {
  setBackgroundColor(UIColor::whiteColor());
  auto manager = container_ ? container_->layoutManager() : nullptr;
  storage_ = manager ? manager->textStorage() : nullptr;
  if (!storage_) {
    storage_ = std::make_shared<NSTextStorage>();
    auto own = std::make_shared<NSLayoutManager>();
    storage_->addLayoutManager(own);
    if (!container_) container_ = std::make_shared<NSTextContainer>();
    own->addTextContainer(container_);
  }
  typingAttributes_.font = fontDescription(UIFont::systemFontOfSize(12));
  syncContainerSize();
}

std::shared_ptr<NSLayoutManager> UITextView::layoutManager() const { return container_->layoutManager(); }

std::string UITextView::text() const { return storage_->string(); }

void UITextView::setText(const std::string& text) { setAttributedText(NSAttributedString(text, typingAttributes_)); }

NSAttributedString UITextView::attributedText() const { return *storage_; }

void UITextView::setAttributedText(const NSAttributedString& text) {
  storage_->setAttributedString(text);
  // Typing goes on in the style of the last character. Empty text has none, so the earlier
  // attributes stay.
  if (text.length() > 0) typingAttributes_ = text.attributesAtIndex(text.length() - 1);
  selectedRange_ = {text.length(), 0};
  // A composition's range refers to the old text and means nothing in the new one.
  markedRange_.reset();
  updateContentSize();
  setNeedsDisplay();
}

UIFont UITextView::font() const {
  // The first character speaks for the whole text; an empty view answers with what typing would
  // use.
  auto a = storage_->length() ? storage_->attributesAtIndex(0) : typingAttributes_;
  return uiFont(a.font.value_or(NSFontDescription{}));
}

void UITextView::setFont(const UIFont& f) {
  applyToAll([&](NSTextAttributes& a) { a.font = fontDescription(f); });
}

UIColor UITextView::textColor() const {
  auto a = storage_->length() ? storage_->attributesAtIndex(0) : typingAttributes_;
  auto c = a.foregroundColor.value_or(CGColor{0, 0, 0, 1});
  return {c.red, c.green, c.blue, c.alpha};
}

void UITextView::setTextColor(const UIColor& c) {
  applyToAll([&](NSTextAttributes& a) { a.foregroundColor = CGColor{c.red, c.green, c.blue, c.alpha}; });
}

int64_t UITextView::textAlignment() const {
  auto a = storage_->length() ? storage_->attributesAtIndex(0) : typingAttributes_;
  return a.paragraphStyle.value_or(NSParagraphStyle{}).alignment;
}

void UITextView::setTextAlignment(int64_t alignment) {
  applyToAll([&](NSTextAttributes& a) {
    auto style = a.paragraphStyle.value_or(NSParagraphStyle{});
    style.alignment = alignment;
    a.paragraphStyle = style;
  });
}

void UITextView::applyToAll(const std::function<void(NSTextAttributes&)>& change) {
  // Changing the typing attributes too lets an empty view remember the setting and keeps later
  // typing in step with the text.
  change(typingAttributes_);
  // Loops over a copy, because setAttributes may split or merge the storage's runs.
  for (const auto& run : std::vector<NSAttributedString::Run>(storage_->runs())) {
    auto a = run.attributes;
    change(a);
    storage_->setAttributes(a, run.range);
  }
  updateContentSize();
  setNeedsDisplay();
}

void UITextView::setSelectedRange(NSRange range) {
  const size_t length = storage_->length();
  // The location is clamped first so that the subtraction below cannot wrap. With 5 units of text,
  // {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  selectedRange_ = range;
}

void UITextView::setEditable(bool e) {
  editable_ = e;
  // Input methods here check focus and not editable_, so giving up focus is what stops the typing.
  if (!e) resignFirstResponder();
}

void UITextView::setTextContainerInset(const UIEdgeInsets& i) {
  inset_ = i;
  syncContainerSize();
  updateContentSize();
  setNeedsDisplay();
}

// The container is as wide as the view inside the insets (the platform's width tracking).
bool UITextView::syncContainerSize() {
  // Kept at 1 or more even when the insets use up the view. A view 200 wide with insets of 8 on
  // both sides gives 184.
  const double width = std::max(1.0, bounds().size.width - inset_.left - inset_.right);
  // False tells layoutSubviews that the width is unchanged and the text need not be measured
  // again.
  if (container_->size().width == width) return false;
  container_->setSize({width, kUnlimitedHeight});
  return true;
}

// The content size follows the text; here only a new width can change it.
void UITextView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  if (syncContainerSize()) updateContentSize();
}

void UITextView::updateContentSize() {
  syncContainerSize();
  auto manager = layoutManager();
  double height = manager ? manager->usedRectForTextContainer(*container_).size.height : 0;
  // Empty text still takes one line of the typing font.
  if (storage_->length() == 0) height = uiFont(typingAttributes_.font.value_or(NSFontDescription{})).lineHeight();
  setContentSize({bounds().size.width, height + inset_.top + inset_.bottom});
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
  // Only the mark is dropped: the composed text stays in the storage as ordinary text.
  markedRange_.reset();
  UIKeyboard::inputDidBlur();
  if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
}

bool UITextView::replace(NSRange range, const std::string& replacement) {
  auto self = selfAs<UITextView>();
  // Asked before anything changes, so on a refusal text, caret and marked range stand as they
  // were.
  if (auto d = textViewDelegate(); d && !d->textView(*this, range, replacement).value_or(true)) return false;
  storage_->replaceCharactersInRange(range, NSAttributedString(replacement, typingAttributes_));
  // The caret lands after the new text: putting "abc" in place of {1, 2} leaves it at 4.
  selectedRange_ = {range.location + NSStringUTF16Length(replacement), 0};
  return true;
}

void UITextView::textDidChange() {
  auto self = selfAs<UITextView>();
  // The content size is brought up to date first, so the delegate and observers can read the new
  // one.
  updateContentSize();
  setNeedsDisplay();
  if (auto d = textViewDelegate()) d->textViewDidChange(*this);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
}

void UITextView::insertText(const std::string& text) {
  if (!isFirstResponder()) return;
  // Input during a composition replaces the marked text. commitMarkedText calls back here only
  // when nothing is marked, so the two cannot loop.
  if (markedRange_) return commitMarkedText(text);
  if (replace(selectedRange_, text)) textDidChange();
}

void UITextView::paste(const std::string& text) { insertText(text); }

void UITextView::deleteBackward() {
  if (!isFirstResponder()) return;
  markedRange_.reset();  // backspace ends a composition where it stands
  NSRange range = selectedRange_;
  if (range.length == 0) {
    if (range.location == 0) return;
    // The whole character sequence before the caret.
    for (const auto& r : TextLayout::rangesOfComposedCharacterSequences(storage_->string()))
      if (NSMaxRange(r) >= range.location) {
        range = {r.location, range.location - r.location};
        break;
      }
    // If no sequence reached the caret, one unit is removed.
    if (range.length == 0) range = {range.location - 1, 1};
  }
  if (replace(range, "")) textDidChange();
}

UITextPosition UITextView::endOfDocument() const { return {storage_->length()}; }

std::optional<UITextRange> UITextView::markedTextRange() const {
  if (!markedRange_) return std::nullopt;
  return UITextRange{{markedRange_->location}, {NSMaxRange(*markedRange_)}};
}

void UITextView::setMarkedText(const std::string& text) {
  if (!isFirstResponder()) return;
  // Each step of a composition replaces the one before: "n" at 3 marks {3, 1}, then "ni" replaces
  // that and marks {3, 2}.
  const NSRange range = markedRange_.value_or(selectedRange_);
  if (!replace(range, text)) return;
  // A delegate may have replaced the text itself while answering.
  const size_t length = NSStringUTF16Length(text);
  if (length && range.location + length <= storage_->length()) markedRange_ = NSRange{range.location, length};
  else markedRange_.reset();
  // Comes after the mark is set, so that a delegate reading markedTextRange sees the new
  // composition. Empty text has left nothing marked.
  textDidChange();
}

// The platform asks about the commit while the composition still stands, then ends it.
void UITextView::commitMarkedText(const std::string& text) {
  if (!isFirstResponder()) return;
  if (!markedRange_) return insertText(text);
  const NSRange range = *markedRange_;
  const bool allowed = replace(range, text);
  // The composition ends even when the delegate refuses; the text composed so far then stays,
  // unmarked.
  markedRange_.reset();
  if (allowed) textDidChange();
}

UITextInputMode UITextView::textInputMode() const { return {InputMethod::current().language()}; }

void UITextView::touchesEnded(const UITouchList& touches) {
  // The scroll view handles the touch first; focus follows only if the finger lifts inside an
  // editable view.
  UIScrollView::touchesEnded(touches);
  if (editable_ && !touches.empty() && CGRectContainsPoint(bounds(), touches.front()->locationInView(this)))
    becomeFirstResponder();
}

void UITextView::drawRect(CGContext& ctx, CGRect) {
  auto manager = layoutManager();
  if (!manager || storage_->length() == 0) return;
  // The bounds may have changed since the last layout, and the glyphs must be laid out for the
  // present width.
  syncContainerSize();
  const CGPoint origin{inset_.left, inset_.top};
  const NSRange all = manager->glyphRangeForCharacterRange({0, storage_->length()});
  // Backgrounds go first so that they lie under the glyphs; both use the same origin to stay
  // aligned.
  manager->drawBackgroundForGlyphRange(all, origin);
  manager->drawGlyphsForGlyphRange(all, origin, ctx);
}
