/*
 * Builds a text editing surface: a dark blur, a top bar with cancel and OK, a text view and a bar
 * that follows the keyboard with a background toggle and a colour slider. A colour from the
 * slider, the toggle or a loaded text ends in setTextColor, where the layout manager's background
 * type decides whether it paints the letters or the background. Length is checked before an edit
 * and again after it, because composed input can pass the first check. Finishing hands the
 * delegate a new HXText, or null when nothing was typed.
 */
#include "editor/photo/stickers/HXTextBar.h"

#include <algorithm>

#include "editor/photo/bars/UIColorTransformColor.h"
#include "editor/photo/bars/YRPickColorView.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBarDelegate.h"
#include "editor/photo/stickers/HXTextViewBackgroundLayoutManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIVisualEffectView.h"
#include "plugins/media/picker/UIViewVNLayout.h"

namespace {
constexpr int64_t kBackgroundButtonTag = 220;
constexpr double kKeyboardBarHeight = 44, kPickerHeight = 34, kTextSize = 35;

UIColor rgb(int r, int g, int b) {
  // Single-precision components, as the palette is written.
  return {double(float(r) / 255.f), double(float(g) / 255.f), double(float(b) / 255.f), 1};
}

// For such text one byte is one UTF-16 unit, so a unit count can be used directly as a byte count.
// Empty text counts as ASCII.
bool isASCII(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The whole composed sequences from the start of `text` while their UTF-16 length stays
// within `units`.
std::string leadingSequencesWithin(const std::string& text, size_t units) {
  size_t taken = 0;
  for (const auto& r : TextLayout::rangesOfComposedCharacterSequences(text)) {
    // Stops at the first sequence that does not fit, even if a later one would, so the result
    // stays a prefix. An "a" followed by a two-unit emoji within 2 units gives just "a".
    if (NSMaxRange(r) > units) break;
    taken = NSMaxRange(r);
  }
  return NSStringSubstring(text, {0, taken});
}

// Where to cut a text longer than `limit`: before the composed sequence holding unit `limit`.
size_t cutBeforeSequenceAt(const std::string& text, size_t limit) {
  // With a limit of 150, an emoji at units 149 and 150 ends at 151, so the cut falls at 149 and
  // the emoji goes as a whole.
  for (const auto& r : TextLayout::rangesOfComposedCharacterSequences(text))
    if (NSMaxRange(r) > limit) return r.location;
  return std::min(limit, NSStringUTF16Length(text));
}
}  // namespace

// The order matters: positions here are the slider's indexes, and index 0, white, is the starting
// colour.
const std::vector<UIColor>& HXTextBar::palette() {
  static const std::vector<UIColor> colors = {
      rgb(255, 255, 255), rgb(0, 0, 0),     rgb(235, 51, 16),   rgb(245, 181, 71),  rgb(248, 229, 7),
      rgb(185, 243, 46),  rgb(4, 170, 11),  rgb(36, 199, 243),  rgb(24, 117, 243),  rgb(1, 53, 190),
      rgb(141, 87, 240),  rgb(244, 147, 244), rgb(242, 102, 139), rgb(236, 36, 179)};
  return colors;
}

// The bar heights get their defaults before the layout block, which may change them, and
// customInit builds the views from the result. The set-up is outside the constructor because it
// takes weak references to the bar, which need a shared owner.
std::shared_ptr<HXTextBar> HXTextBar::initWithFrame(const CGRect& frame, const LayoutBlock& layout) {
  auto bar = std::make_shared<HXTextBar>(frame);
  bar->customTopbarHeight_ = 64;
  bar->naviHeight_ = 44;
  if (layout) layout(*bar);
  bar->customInit();
  return bar;
}

HXTextBar::~HXTextBar() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void HXTextBar::customInit() {
  // Set after the layout block has run, so a limit meant to last has to be set on the finished
  // bar.
  maxLimitCount_ = 150;
  setBackgroundColor(UIColor::clearColor());
  auto blur = UIVisualEffectView::initWithEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::Dark));
  blur->setFrame(bounds());
  blur->setAlpha(0.8);
  addSubview(blur);
  // The notification centre keeps the observers, so they hold the bar weakly; a strong reference
  // would keep the bar alive and its destructor, which removes them, would not run.
  std::weak_ptr<HXTextBar> weak = weakAs<HXTextBar>();
  auto& center = NSNotificationCenter::defaultCenter();
  center.addObserver(this, UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto self = weak.lock()) self->keyboardWillShow(n);
  });
  center.addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
    if (auto self = weak.lock()) self->keyboardWillHide(n);
  });
  // The order is required: the text view is placed below the top bar, and the first colour needs
  // the layout manager, the text view and the slider.
  configCustomNaviBar();
  configTextView();
  configKeyBoardBar();
  setTextSliderColorAtIndex(0);
}

void HXTextBar::configCustomNaviBar() {
  // 17 is half the OK button's height of 34. With the default height of 64 both buttons start at
  // 15.
  const double H = customTopbarHeight_, y = H * 0.5 - 17;
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, bounds().size.width, H));
  bar->setBackgroundColor(UIColor::clearColor());
  std::weak_ptr<HXTextBar> weak = weakAs<HXTextBar>();

  const auto cancelTitle = HXME_localizedStringForKey("_HXME_cancelButtonTitle");
  // The title is localised, so its width is measured in the button's font and 30 points are added
  // as padding.
  const double w = TextLayout::measure(cancelTitle, UITextStyleMake(UIFont::systemFontOfSize(16))).width;
  auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
  cancel->setFrame(CGRectMake(20, y, w + 30, 40));
  cancel->setTitle(cancelTitle, UIControlStateNormal);
  cancel->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  cancel->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  cancel->setBackgroundColor(UIColor::clearColor());
  cancel->titleLabel()->setTextAlignment(0);
  cancel->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->cancelButtonClick();
  }, UIControlEventTouchUpInside);

  auto ok = UIButton::buttonWithType(UIButtonType::Custom);
  ok->setTitle(HXME_localizedStringForKey("_HXME_oKButtonTitle"), UIControlStateNormal);
  ok->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  ok->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  ok->layer()->setCornerRadius(5);
  ok->setBackgroundColor(UIColor::colorWithRed(3 / 255.0, 184 / 255.0, 89 / 255.0, 1));
  ok->setFrame(CGRectMake(vnqm_width(*bar) - 60 - 12, vnqm_height(*bar) * 0.5 - 17, 60, 34));
  ok->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->finishButtonClick();
  }, UIControlEventTouchUpInside);

  bar->addSubview(cancel);
  bar->addSubview(ok);
  addSubview(bar);
  topbar_ = bar;
}

// The text system is assembled by hand, storage to layout manager to container, so that the text
// view lays out and draws through the manager that paints the line backgrounds.
void HXTextBar::configTextView() {
  auto storage = std::make_shared<NSTextStorage>();
  layoutManager_ = std::make_shared<HXTextViewBackgroundLayoutManager>();
  storage->addLayoutManager(layoutManager_);
  auto container = std::make_shared<NSTextContainer>(CGSizeZero);
  layoutManager_->addTextContainer(container);
  const double top = vnqm_height(*topbar());
  auto textView = std::make_shared<UITextView>(CGRectMake(0, top, bounds().size.width, bounds().size.height - top),
                                               container);
  textView->setDelegate(selfAs<HXTextBar>());
  textView->setBackgroundColor(UIColor::clearColor());
  textView->setTextAlignment(0);
  textView->setFont(UIFont::systemFontOfSize(kTextSize));
  textView->setTextContainerInset(UIEdgeInsetsMake(8, 8, 8, 8));
  // Layout has to be complete and in order, since the used rectangle and line rectangles saved on
  // finishing cover the whole text.
  textView->setAllowsNonContiguousLayout(false);
  NSParagraphStyle paragraph;
  paragraph.lineSpacing = 8;
  paragraph.alignment = 0;
  // Starts from the view's current attributes so that the font set above is kept and just the
  // paragraph style changes. The empty attributed text carries the same attributes.
  NSTextAttributes typing = textView->typingAttributes();
  typing.paragraphStyle = paragraph;
  textView->setTypingAttributes(typing);
  textView->setAttributedText(NSAttributedString("", typing));
  textView->setReturnKeyType(0);
  textView->setSpellCheckingType(1);  // no
  addSubview(textView);
  textView_ = textView;
}

void HXTextBar::configKeyBoardBar() {
  const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == 1;
  const double a = pad ? 40 : 10;
  // Before a keyboard appears the bar is mostly below the bottom edge: 10 of its 44 points show,
  // or 40 on a pad.
  auto bar = std::make_shared<UIView>(CGRectMake(0, bounds().size.height - a, bounds().size.width, kKeyboardBarHeight));
  bar->setBackgroundColor(UIColor::colorWithWhite(0.8, 0.8));
  std::weak_ptr<HXTextBar> weak = weakAs<HXTextBar>();

  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(5, 0, 44, kKeyboardBarHeight));
  button->setTag(kBackgroundButtonTag);
  button->setImage(HXME_imageNamed("EditImageTextBG.png"), UIControlStateNormal);
  button->setImage(HXME_imageNamed("EditImageTextBG_HL.png"), UIControlStateHighlighted);
  button->setImage(HXME_imageNamed("EditImageTextBG_HL.png"), UIControlStateSelected);
  // This button is the control the action is added to, so the cast of the sender holds.
  button->addTarget(nullptr, [weak](UIControl& sender) {
    if (auto self = weak.lock()) self->fontBG_buttonClick(static_cast<UIButton&>(sender));
  }, UIControlEventTouchUpInside);
  bar->addSubview(button);

  // The space right of the button, less 40 points. At a width of 375, r is 375 - 89 = 286, the
  // slider is 286 - 20 = 266 wide and x is 49 + 10 = 59. On wide screens the slider stops growing
  // at 380 and is centred in r.
  const double r = bar->bounds().size.width - (button->frame().size.width + 5 + 40);
  const double width = std::min(r - 2 * a, 380.0);
  const double x = CGRectGetMaxX(button->frame()) + (r - width) * 0.5;
  auto picker = YRPickColorView::initWithFrame(
      CGRectMake(x, (kKeyboardBarHeight - kPickerHeight) * 0.5, width, kPickerHeight), palette());
  picker->setDelegate(selfAs<HXTextBar>());
  picker->setMagnifierMaskImage(HXME_imageNamed("EditImageWaterDrop.png"));
  bar->addSubview(picker);
  colorSlider_ = picker;
  addSubview(bar);
  keyboardBar_ = bar;
}

// Looks the button up by its tag, so no separate reference is kept. Null until the keyboard bar
// exists.
std::shared_ptr<UIButton> HXTextBar::backgroundButton() const {
  auto bar = hx_keyboardBar();
  return bar ? std::dynamic_pointer_cast<UIButton>(bar->viewWithTag(kBackgroundButtonTag)) : nullptr;
}

void HXTextBar::setTextSliderColorAtIndex(uint64_t index) {
  auto picker = hx_colorSlider();
  if (!picker) return;
  picker->setIndex(size_t(index));
  // The colour is read back from the slider, so the text and the slider's position agree.
  setTextColor(picker->color());
}

void HXTextBar::setTextSliderColor(const UIColor& color) {
  auto picker = hx_colorSlider();
  if (!picker) return;
  picker->setColor(color);
  setTextColor(picker->color());
}

// With a background, the picked colour belongs to the background and the letters take a
// contrasting one: red gives white letters on red, white gives black letters on white. Without
// one, the letters take the colour themselves. The layout manager must already exist.
void HXTextBar::setTextColor(const UIColor& color) {
  auto textView = hx_textView();
  if (textView) {
    if (layoutManager_->type() != HXTextBackgroundTypeNone)
      textView->setTextColor(yr_isEqualToColor(color, UIColor::whiteColor()) ? UIColor::blackColor() : UIColor::whiteColor());
    else
      textView->setTextColor(color);
  }
  // Handed over even when no background shows, so switching one on later finds the current colour.
  // The redraw is requested because the background can change while the text does not.
  layoutManager_->setUsedColor(color);
  if (textView) textView->setNeedsDisplay();
}

void HXTextBar::fontBG_buttonClick(UIButton& button) {
  button.setSelected(!button.isSelected());
  // The type follows the button's new selected state. The colour is then applied again, because
  // letters and background swap roles when the type changes. This button switches between fill and
  // none; an outline arrives through a loaded layout.
  layoutManager_->setType(button.isSelected() ? HXTextBackgroundTypeFill : HXTextBackgroundTypeNone);
  if (auto picker = hx_colorSlider()) setTextColor(picker->color());
}

void HXTextBar::setShowText(const std::shared_ptr<HXText>& text) {
  showText_ = text;
  auto textView = hx_textView();
  if (text && text->attributedText() && text->attributedText()->length() > 0 && textView) {
    // The layout data goes in before the colour, because it brings the background type that the
    // choice below and setTextColor depend on.
    if (text->layoutData()) layoutManager_->setLayoutData(*text->layoutData());
    textView->setAttributedText(*text->attributedText());
    // With a background the letters hold just the contrast colour. For white letters on red,
    // taking the text colour would turn the background white, so the stored background colour is
    // used, or white if there is none.
    setTextSliderColor(layoutManager_->type() != HXTextBackgroundTypeNone
                           ? layoutManager_->usedColor().value_or(UIColor::whiteColor())
                           : textView->textColor());
  }
  // Runs for a null or empty text too, so the button matches the type in every case.
  if (auto button = backgroundButton()) button->setSelected(layoutManager_->type() != HXTextBackgroundTypeNone);
}

bool HXTextBar::becomeFirstResponder() {
  UIView::becomeFirstResponder();
  // The text view is asked last, so it ends up with the keyboard, and its answer is the one
  // returned.
  auto textView = hx_textView();
  return textView && textView->becomeFirstResponder();
}

bool HXTextBar::resignFirstResponder() {
  UIView::resignFirstResponder();
  auto textView = hx_textView();
  return textView && textView->resignFirstResponder();
}

void HXTextBar::cancelButtonClick() {
  // Holds the bar through the call, since the delegate may drop its last reference while closing
  // the editor.
  auto self = selfAs<HXTextBar>();
  if (auto d = delegate()) d->hx_textBarControllerDidCancel(*this);
}

void HXTextBar::finishButtonClick() {
  auto self = selfAs<HXTextBar>();
  auto d = delegate();
  auto textView = hx_textView();
  if (!d || !textView) return;
  // Stays null for empty text, which is how the delegate learns that there is no sticker to make.
  std::shared_ptr<HXText> result;
  if (!textView->text().empty()) {
    result = std::make_shared<HXText>();
    result->setAttributedText(textView->attributedText());
    result->setLayoutData(layoutManager_->layoutData());
    result->setUsedRect(layoutManager_->usedRectForTextContainer(*textView->textContainer()));
  }
  d->hx_textBarController(*this, result);
}

void HXTextBar::keyboardWillShow(const NSNotification& notification) { followKeyboard(notification); }

void HXTextBar::keyboardWillHide(const NSNotification& notification) { followKeyboard(notification); }

void HXTextBar::followKeyboard(const NSNotification& notification) {
  // The pointer form of any_cast gives null for a different payload instead of throwing, and such
  // a notification is ignored.
  const auto* info = std::any_cast<UIKeyboardNotificationInfo>(&notification.userInfo);
  if (!info) return;
  const double keyboardHeight = info->frameEnd.size.height;
  std::weak_ptr<HXTextBar> weak = weakAs<HXTextBar>();
  UIView::animateWithDuration(info->animationDuration, [weak, keyboardHeight] {
    auto self = weak.lock();
    if (!self) return;
    auto bar = self->hx_keyboardBar();
    auto textView = self->hx_textView();
    if (!bar || !textView) return;
    const double height = self->bounds().size.height;
    auto frame = bar->frame();
    // The bar rests on the keyboard: in a view 812 high with a keyboard of 336, the 44-point bar
    // goes to 812 - 336 - 44 = 432.
    frame.origin.y = height - keyboardHeight - frame.size.height;
    bar->setFrame(frame);
    auto textFrame = textView->frame();
    textFrame.size.height = height - frame.origin.y;
    textView->setFrame(textFrame);
  });
}

void HXTextBar::reachMaximumLimit() {
  if (auto d = delegate()) d->hx_textBarControllerDidReachMaximumLimit(*this);
}

// Asked before an edit: true lets the text view make it, false means it was refused or already
// applied here in shortened form.
std::optional<bool> HXTextBar::textView(UITextView& textView, NSRange range, const std::string& replacement) {
  auto self = selfAs<HXTextBar>();
  const auto limit = int64_t(maxLimitCount_);
  // While marked text is being composed its length is not final, so just its start has to lie
  // before the limit. The full length is checked in textViewDidChange.
  if (auto marked = textView.markedTextRange()) {
    if (auto start = textView.positionFromPosition(marked->start, 0))
      return textView.offsetFromPosition(textView.beginningOfDocument(), *start) < limit;
  }
  const std::string current = textView.text();
  // The range counts UTF-16 units while the string is UTF-8, so both ends are converted to bytes.
  // After a leading "é", unit 1 is byte 2.
  const size_t start = NSStringByteOffset(current, range.location);
  const size_t end = NSStringByteOffset(current, NSMaxRange(range));
  const std::string before = current.substr(0, start), after = current.substr(end);
  const auto newLength = int64_t(NSStringUTF16Length(before + replacement + after));
  if (limit - newLength >= 0) return true;
  // The units still free for the replacement. With 148 kept units and 5 pasted, the new length is
  // 153 and n is 5 - 3 = 2; with no room left n is 0 or less and nothing is inserted.
  const int64_t n = int64_t(NSStringUTF16Length(replacement)) + (limit - newLength);
  if (n >= 1) {
    // Only whole characters go in, and never past the limit.
    const std::string piece =
        isASCII(replacement) ? replacement.substr(0, size_t(n)) : leadingSequencesWithin(replacement, size_t(n));
    // The shortened text is put in directly, so false must be returned below, or the view would
    // insert the full replacement as well.
    textView.setText(before + piece + after);
  }
  reachMaximumLimit();
  return false;
}

std::optional<Done> HXTextBar::textViewDidChange(UITextView& textView) {
  auto self = selfAs<HXTextBar>();
  // With a background, the contrast colour is applied again after each change so that new letters
  // get it too, and the background is redrawn.
  if (layoutManager_->type() != HXTextBackgroundTypeNone)
    if (auto picker = hx_colorSlider()) setTextColor(picker->color());
  const auto limit = size_t(maxLimitCount_);
  const auto text = textView.attributedText();
  if (text.length() <= limit) return done;
  // Both input modes cut before the composed sequence holding the limit's unit, so no
  // character is split; the simplified-Chinese one waits for its composition to end.
  const bool composing = textView.markedTextRange() && textView.positionFromPosition(textView.markedTextRange()->start, 0);
  // Cutting now would replace the text under the input method and break off the composition. The
  // check runs again on the next change.
  if (textView.textInputMode().primaryLanguage == "zh-Hans" && composing) return done;
  // Cuts the attributed text, not the plain string, so the remaining letters keep their styling.
  textView.setAttributedText(text.attributedSubstringFromRange({0, cutBeforeSequenceAt(text.string(), limit)}));
  return done;
}

std::optional<Done> HXTextBar::YRPickColorViewDidSelectColor(YRPickColorView&, const UIColor& color) {
  // The slider already shows this colour, so it goes straight to the text without setting the
  // slider again.
  setTextColor(color);
  return done;
}
