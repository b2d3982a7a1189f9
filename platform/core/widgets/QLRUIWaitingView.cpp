/*
 * Lays a wheel and a text in a centred box on a view that covers its parent. Options and text are
 * stored and mark the layout as stale; layoutSubviews() then measures the content and places
 * everything from that state. show() does not add the view to a parent, so the caller does that
 * first. Hiding, by a call or by a tap when padlock is set, goes through hide(), which ends either
 * at the delegate or in the view removing itself.
 */
#include "platform/core/widgets/QLRUIWaitingView.h"

#include <algorithm>

#include "platform/core/base/JLParse.h"
#include "platform/core/widgets/QLRUIWaitingViewDelegate.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

namespace {
constexpr double kFade = 0.2, kGap = 8, kMaxTextWidth = 220;

// No value when the key is missing, is not a string or does not parse; the caller then keeps the
// colour it has.
std::optional<UIColor> cssColor(const json& options, const char* key) {
  const auto& v = Helper::member(options, key);
  return v.is_string() ? UIColor::colorWithCSS(v.get<std::string>()) : std::nullopt;
}
}  // namespace

QLRUIWaitingView::QLRUIWaitingView() {
  box_ = std::make_shared<UIView>();
  box_->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
  box_->layer()->setCornerRadius(10);
  // Touches on the box fall to the waiting view itself, which has the tap recognizer.
  box_->setUserInteractionEnabled(false);
  wheel_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
  wheel_->setColor(UIColor::whiteColor());
  box_->addSubview(wheel_);
  label_ = std::make_shared<UILabel>();
  label_->setTextColor(UIColor::whiteColor());
  label_->setFont(UIFont::systemFontOfSize(16));
  label_->setTextAlignment(NSTextAlignmentCenter);
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(NSLineBreakByWordWrapping);
  box_->addSubview(label_);
}

std::shared_ptr<QLRUIWaitingView> QLRUIWaitingView::initWithView(const std::shared_ptr<UIView>& view) {
  auto waiting = std::make_shared<QLRUIWaitingView>();
  waiting->addSubview(waiting->box_);  // only a shared view takes subviews
  waiting->setFrame(view ? view->bounds() : UIScreen::mainScreen().bounds());
  // The view owns its recognizer, so the handler must not own the view.
  std::weak_ptr<QLRUIWaitingView> weak = waiting;
  waiting->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(
      nullptr, [weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTap();
      }));
  return waiting;
}

std::shared_ptr<QLRUIWaitingView> QLRUIWaitingView::showOverKeyWindow(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return nullptr;
  // The overlay has no delegate here, so hide() also takes it out of the window.
  auto overlay = initWithView(window);
  window->addSubview(overlay);
  overlay->show(animated);
  return overlay;
}

void QLRUIWaitingView::setWaitingOptions(const json& options) {
  // Anything but an object counts as no options. On a second call, a missing width or height
  // returns the box to its content's size, and modal, padlock and the wheel's display return to
  // their defaults. Font, corner radius, padding and colours keep their earlier values.
  options_ = options.is_object() ? options : json::object();
  const double screen = UIScreen::mainScreen().bounds().size.width;
  width_ = JL_Parse_GetMeasurement(Helper::member(options_, "width"), screen);
  height_ = JL_Parse_GetMeasurement(Helper::member(options_, "height"), screen);
  if (auto size = JL_Parse_GetMeasurement(Helper::member(options_, "size"), screen); size && *size > 0)
    label_->setFont(UIFont::systemFontOfSize(*size));
  if (auto round = JL_Parse_GetMeasurement(Helper::member(options_, "round"), screen)) box_->layer()->setCornerRadius(*round);
  if (auto padding = JL_Parse_GetMeasurement(Helper::member(options_, "padding"), screen); padding && *padding >= 0)
    padding_ = *padding;
  if (auto color = cssColor(options_, "color")) {
    label_->setTextColor(*color);
    wheel_->setColor(*color);
  }
  if (auto background = cssColor(options_, "background")) box_->setBackgroundColor(*background);
  modal_ = Helper::getBoolValueInDict(options_, "modal", true);
  padlock_ = Helper::getBoolValueInDict(options_, "padlock", false);
  const auto& loading = Helper::member(options_, "loading");
  loadingDisplay_ = Helper::getStringValueInDict(loading, "display", "block");
  setNeedsLayout();
}

void QLRUIWaitingView::setDetailsLabelText(const std::string& text) {
  detailsText_ = text;
  label_->setText(text);
  setNeedsLayout();
}

void QLRUIWaitingView::layoutSubviews() {
  const bool wheel = loadingDisplay_ != "none";
  const CGSize wheelSize = wheel ? wheel_->sizeThatFits({0, 0}) : CGSize{0, 0};
  const CGSize text = detailsText_.empty() ? CGSize{0, 0} : label_->sizeThatFits({kMaxTextWidth, 0});
  // The gap counts only when there is something on both sides of it.
  const bool both = wheel && !detailsText_.empty();
  CGSize content;
  // Take a 36 by 36 wheel and a 100 by 20 text. Inline, the content is 36 + 8 + 100 = 144 wide and
  // 36 high; stacked, it is 100 wide and 36 + 8 + 20 = 64 high. With padding 10 the stacked box is
  // 120 by 84.
  if (loadingDisplay_ == "inline")
    content = {wheelSize.width + (both ? kGap : 0) + text.width, std::max(wheelSize.height, text.height)};
  else
    content = {std::max(wheelSize.width, text.width), wheelSize.height + (both ? kGap : 0) + text.height};
  // A width or height from the options is the box's full size, with no padding added. The content
  // is centred in it below, so it can reach past the edges of a box that is too small.
  CGSize size{width_.value_or(content.width + 2 * padding_), height_.value_or(content.height + 2 * padding_)};
  const CGRect b = bounds();
  box_->setFrame(CGRectMake((b.size.width - size.width) / 2, (b.size.height - size.height) / 2, size.width, size.height));
  wheel_->setHidden(!wheel);
  const double left = (size.width - content.width) / 2, top = (size.height - content.height) / 2;
  if (loadingDisplay_ == "inline") {
    wheel_->setFrame(CGRectMake(left, (size.height - wheelSize.height) / 2, wheelSize.width, wheelSize.height));
    label_->setFrame(CGRectMake(left + wheelSize.width + (both ? kGap : 0), (size.height - text.height) / 2, text.width,
                                text.height));
  } else {
    wheel_->setFrame(CGRectMake((size.width - wheelSize.width) / 2, top, wheelSize.width, wheelSize.height));
    // The label gets the full content width, so that a text narrower than the wheel is still
    // centred under it.
    label_->setFrame(CGRectMake(left, top + wheelSize.height + (both ? kGap : 0), content.width, text.height));
  }
}

// Lays out at once instead of waiting for the next pass, so the box's frame is right on return.
void QLRUIWaitingView::autoLayout(const CGRect& bounds) {
  setFrame(bounds);
  setNeedsLayout();
  layoutIfNeeded();
}

bool QLRUIWaitingView::pointInside(CGPoint point) const {
  // A view that is not modal lets touches beside its box through.
  if (!modal_) return CGRectContainsPoint(box_->frame(), point);
  return UIView::pointInside(point);
}

// Has the same effect with or without animation. The wheel is started according to the display
// option, so the options belong before this call.
void QLRUIWaitingView::show(bool) {
  VEXO_DCHECK_MAIN_THREAD();
  showing_ = true;
  if (loadingDisplay_ != "none") wheel_->startAnimating();
  layoutIfNeeded();
  setAlpha(1);  // at once, as the toast does; hiding fades
}

void QLRUIWaitingView::hide(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // A second hide() while the first is fading does nothing, so the delegate hears once for each
  // time shown.
  if (!showing_) return;
  showing_ = false;
  wheel_->stopAnimating();
  // A strong reference on purpose: it keeps the view alive until the fade is over and the delegate
  // has been called.
  auto self = selfAs<QLRUIWaitingView>();
  auto done = [self](bool) {
    // With a delegate set, the view stays in its parent, and taking it out is left to
    // hudWasHidden().
    if (auto d = self->delegate()) d->hudWasHidden(*self);
    else self->removeFromSuperview();
  };
  if (!animated) return done(true);
  UIView::animateWithDuration(kFade, [self] { self->setAlpha(0); }, done);
}

void QLRUIWaitingView::handleTap() {
  // The recognizer is always attached; without padlock a tap has no effect.
  if (padlock_) hide(true);
}
