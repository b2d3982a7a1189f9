/*
 * Turns a title, a message, actions and text fields into cards over a full-window view, and a tap
 * into a dismissal followed by the action's handler. loadView reads the contents once and makes
 * the labels and buttons, so they have to be set before the view loads. AlertContainerView then
 * calls layoutAlert on each layout pass to size and place the cards. Button taps go to tapAction,
 * and taps outside the cards reach it through tapOutside with the cancel action.
 */
#include "platform/ui/UIAlertController.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kAlertWidth = 270, kPopoverWidth = 304, kButtonHeight = 44, kSheetButtonHeight = 57,
                 kAlertMargin = 8;

// The full-window view behind an alert: dims what is under it and lays the cards out.
class AlertContainerView : public UIView {
 public:
  // The controller owns this view, so the way back is weak; a strong pointer would keep both alive
  // for good.
  AlertContainerView(const CGRect& frame, std::weak_ptr<UIAlertController> alert) : UIView(frame), alert_(std::move(alert)) {}

 protected:
  void layoutSubviews() override {
    if (auto a = alert_.lock()) a->layoutAlert();
  }

 private:
  std::weak_ptr<UIAlertController> alert_;
};

std::shared_ptr<UIView> makeCard() {
  auto card = std::make_shared<UIView>();
  card->setBackgroundColor(UIColor{0.97, 0.97, 0.97, 1});
  card->layer()->setCornerRadius(14);
  card->setClipsToBounds(true);
  return card;
}

// An empty label counts as no height, which lets layoutAlert drop the padding when title and
// message are both empty.
double textHeight(const UILabel& label, double width) {
  return label.text().empty() ? 0 : label.sizeThatFits({width, 0}).height;
}
}  // namespace

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                               std::optional<std::string> message,
                                                                               UIAlertControllerStyle preferredStyle) {
  auto a = std::make_shared<UIAlertController>();
  a->alertTitle_ = std::move(title);
  a->message_ = std::move(message);
  a->style_ = preferredStyle;
  // Shown over the presenter, which stays on screen.
  a->setModalPresentationStyle(UIModalPresentationStyle::Custom);
  return a;
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!action) return;
  // One cancel action at most, as the platform insists; a second one is dropped.
  if (action->style() == UIAlertActionStyle::Cancel && cancelAction()) return;
  actions_.push_back(action);
}

std::shared_ptr<UIAlertAction> UIAlertController::cancelAction() const {
  for (const auto& a : actions_)
    if (a->style() == UIAlertActionStyle::Cancel) return a;
  return nullptr;
}

void UIAlertController::addTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configure) {
  if (style_ != UIAlertControllerStyle::Alert) return;
  auto field = std::make_shared<UITextField>();
  field->setBorderStyle(UITextBorderStyle::RoundedRect);
  field->setFont(UIFont::systemFontOfSize(13));
  textFields_.push_back(field);
  // The handler runs at once, before the view exists, and finds the field already in textFields().
  if (configure) configure(*field);
}

std::shared_ptr<UIPopoverPresentationController> UIAlertController::popoverPresentationController() {
  if (!popover_ && style_ == UIAlertControllerStyle::ActionSheet)
    popover_ = std::make_shared<UIPopoverPresentationController>();
  return popover_;
}

// Decided by the device and the style alone, whether or not a popover controller was ever asked
// for.
bool UIAlertController::isPopover() const {
  return style_ == UIAlertControllerStyle::ActionSheet && Device::current().profile().idiom == 1;
}

std::shared_ptr<UIButton> UIAlertController::makeButton(const std::shared_ptr<UIAlertAction>& action) {
  auto b = UIButton::buttonWithType(UIButtonType::System);
  b->setTitle(action->title(), UIControlStateNormal);
  const bool bold = action->style() == UIAlertActionStyle::Cancel || action == preferred_;
  b->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
  if (action->style() == UIAlertActionStyle::Destructive) b->setTitleColor(UIColor{1, 0.23, 0.19, 1}, UIControlStateNormal);
  b->setEnabled(action->isEnabled());
  b->layer()->setBorderWidth(0.5);
  b->layer()->setBorderColor(UIColor{0.8, 0.8, 0.8, 1});
  // The controller holds the button through buttons_, so a strong capture here would form a cycle.
  std::weak_ptr<UIAlertController> weak = weakAs<UIAlertController>();
  std::weak_ptr<UIAlertAction> weakAction = action;
  b->addTarget(nullptr, [weak, weakAction](UIControl&) {
    auto self = weak.lock();
    auto a = weakAction.lock();
    if (self && a) self->tapAction(a);
  }, UIControlEventTouchUpInside);
  return b;
}

void UIAlertController::loadView() {
  auto view = std::make_shared<AlertContainerView>(UIScreen::mainScreen().bounds(), weakAs<UIAlertController>());
  view->setBackgroundColor(UIColor{0, 0, 0, isPopover() ? 0.0 : 0.2});
  setView(view);
  std::weak_ptr<UIAlertController> weak = weakAs<UIAlertController>();
  view->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    auto self = weak.lock();
    if (!self || !self->card_) return;
    // The recognizer covers the whole window, so taps on either card are sorted out here, each in
    // that card's own coordinates.
    auto p = r.locationInView(self->card_.get());
    if (CGRectContainsPoint(self->card_->bounds(), p)) return;
    if (self->cancelCard_ && CGRectContainsPoint(self->cancelCard_->bounds(), r.locationInView(self->cancelCard_.get()))) return;
    self->tapOutside();
  }));
  card_ = makeCard();
  view->addSubview(card_);
  const bool sheet = style_ == UIAlertControllerStyle::ActionSheet;
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setText(alertTitle_.value_or(""));
  titleLabel_->setFont(sheet ? UIFont::boldSystemFontOfSize(13) : UIFont::boldSystemFontOfSize(17));
  if (sheet) titleLabel_->setTextColor(UIColor::grayColor());
  messageLabel_ = std::make_shared<UILabel>();
  messageLabel_->setText(message_.value_or(""));
  messageLabel_->setFont(UIFont::systemFontOfSize(13));
  if (sheet) messageLabel_->setTextColor(UIColor::grayColor());
  for (auto& l : {titleLabel_, messageLabel_}) {
    l->setNumberOfLines(0);
    l->setTextAlignment(NSTextAlignmentCenter);
    card_->addSubview(l);
  }
  for (auto& f : textFields_) card_->addSubview(f);
  // An action sheet's cancel button stands apart at the bottom (not in a popover).
  std::vector<std::shared_ptr<UIAlertAction>> ordered;
  for (auto& a : actions_)
    if (a->style() != UIAlertActionStyle::Cancel) ordered.push_back(a);
  auto cancel = cancelAction();
  // Exactly two actions and no fields share one row, with cancel moved to the left: adding Delete
  // and then Cancel still shows Cancel, Delete. In other layouts cancel comes last. layoutAlert
  // repeats this test, and the two must agree.
  const bool sideBySide = !sheet && actions_.size() == 2 && textFields_.empty();
  if (cancel) {
    if (sideBySide) ordered.insert(ordered.begin(), cancel);
    else if (!(sheet && !isPopover())) ordered.push_back(cancel);
  }
  for (auto& a : ordered) {
    auto b = makeButton(a);
    card_->addSubview(b);
    buttons_.push_back({a, b});
  }
  if (sheet && !isPopover() && cancel) {
    cancelCard_ = makeCard();
    cancelCard_->setBackgroundColor(UIColor::whiteColor());
    auto b = makeButton(cancel);
    b->layer()->setBorderWidth(0);
    cancelCard_->addSubview(b);
    buttons_.push_back({cancel, b});
    view->addSubview(cancelCard_);
  }
  view->setNeedsLayout();
}

void UIAlertController::layoutAlert() {
  if (!isViewLoaded()) return;
  auto b = view()->bounds();
  const bool sheet = style_ == UIAlertControllerStyle::ActionSheet;
  const bool popover = isPopover();
  // A sheet on a 390-wide window is 390 - 16 = 374 wide; from 414 upwards it stays at 398.
  const double width = popover ? kPopoverWidth : sheet ? std::min(b.size.width, 414.0) - 2 * kAlertMargin : kAlertWidth;
  const double pad = 16, inner = width - 2 * pad;
  double y = 0;
  const double th = textHeight(*titleLabel_, inner), mh = textHeight(*messageLabel_, inner);
  // In an alert, a title 20 high and a message 16 high give y = 20, then 44 for the message, then
  // 80 for what follows. With neither, y stays 0 and the content starts at the card's top edge.
  if (th + mh > 0) {
    y = sheet ? 14 : 20;
    titleLabel_->setFrame(CGRectMake(pad, y, inner, th));
    y += th + (th > 0 && mh > 0 ? 4 : 0);
    messageLabel_->setFrame(CGRectMake(pad, y, inner, mh));
    y += mh + (sheet ? 14 : 20);
  }
  for (auto& f : textFields_) {
    f->setFrame(CGRectMake(pad, y, inner, 28));
    y += 28 + 8;
  }
  const double bh = sheet ? kSheetButtonHeight : kButtonHeight;
  const bool sideBySide = !sheet && actions_.size() == 2 && textFields_.empty();
  size_t inCard = 0;
  for (auto& [action, button] : buttons_) {
    // The separate cancel button is also in buttons_, but it fills its own card and must not add
    // to this one's height.
    if (button->superview() != card_) continue;
    if (sideBySide) {
      button->setFrame(CGRectMake(inCard * width / 2, y, width / 2, bh));
    } else {
      button->setFrame(CGRectMake(0, y, width, bh));
      y += bh;
    }
    ++inCard;
  }
  // The side-by-side buttons left y alone so that both share one row; its height is added once
  // here.
  if (sideBySide && inCard) y += bh;
  const double height = y;
  if (popover) {
    // Next to the source, inside the window; in the middle when no source was given.
    CGRect source = CGRectMake(CGRectGetMidX(b), CGRectGetMidY(b) - height / 2, 0, 0);
    if (popover_ && popover_->sourceView()) source = popover_->sourceView()->convertRect(popover_->sourceRect(), view().get());
    // A source from x 600 to 700 has its middle at 650, so a 304-wide card starts at 498.
    // std::clamp needs its lower bound not above the upper one, which here means a window at least
    // 320 wide.
    double x = std::clamp(CGRectGetMidX(source) - width / 2, kAlertMargin, b.size.width - width - kAlertMargin);
    double top = CGRectGetMaxY(source) + kAlertMargin;
    // When there is no room below the source the card goes above it, but no higher than the top
    // margin.
    if (top + height > b.size.height - kAlertMargin)
      top = std::max(kAlertMargin, CGRectGetMinY(source) - kAlertMargin - height);
    card_->setFrame(CGRectMake(x, top, width, height));
  } else if (sheet) {
    const double bottomInset = view()->safeAreaInsets().bottom;
    double bottom = b.size.height - std::max(kAlertMargin, bottomInset);
    // The cards stack upwards from the bottom. With a height of 844 and an inset of 34, bottom is
    // 810, the cancel card starts at 753, and the main card ends at 745.
    if (cancelCard_) {
      cancelCard_->setFrame(CGRectMake((b.size.width - width) / 2, bottom - bh, width, bh));
      for (auto& sub : cancelCard_->subviews()) sub->setFrame(cancelCard_->bounds());
      bottom -= bh + kAlertMargin;
    }
    card_->setFrame(CGRectMake((b.size.width - width) / 2, bottom - height, width, height));
  } else {
    const double keyboardLift = textFields_.empty() ? 0 : 80;  // alerts with fields sit above the keyboard
    card_->setFrame(CGRectMake((b.size.width - width) / 2, (b.size.height - height) / 2 - keyboardLift, width, height));
  }
}

void UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
  VEXO_DCHECK_MAIN_THREAD();
  // acting_ drops further taps while the alert is going away, so one alert runs one handler per
  // dismissal.
  if (acting_ || !action || !action->isEnabled()) return;
  acting_ = true;
  auto self = selfAs<UIAlertController>();
  for (auto& f : textFields_) f->resignFirstResponder();
  // The closure holds the controller and the action, since dismissing may release the other
  // references before the handler runs. acting_ is cleared first, so the handler finds the
  // controller ready for use again.
  dismissViewControllerAnimated(true, [self, action] {
    self->acting_ = false;
    action->performHandler();
  });
}

void UIAlertController::tapOutside() {
  // An alert ignores outside taps, and so does a sheet without a cancel action; a disabled cancel
  // is turned away by tapAction.
  if (style_ != UIAlertControllerStyle::ActionSheet) return;
  if (auto cancel = cancelAction()) tapAction(cancel);
}
