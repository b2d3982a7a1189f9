/*
 * Builds a modal alert: a dimmed view over the whole screen with a card that stacks title, text
 * and buttons. initWithTitle stores the inputs, and loadView works out the frames from them top
 * down, keeping a running y that ends up as the card's height. Each button carries its index to
 * clickButtonAtIndex, which hands it to the delegate; dismissing is left to the delegate.
 */
#include "platform/core/widgets/H5CoreAlertViewController.h"

#include <algorithm>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kCardWidth = 270, kButtonHeight = 44, kPadding = 16, kEdgeMargin = 40;
}

std::shared_ptr<H5CoreAlertViewController> H5CoreAlertViewController::initWithTitle(std::string title,
                                                                                   std::string withContent,
                                                                                   std::vector<std::string> withButtons,
                                                                                   int64_t withVerticalAlign) {
  auto c = std::make_shared<H5CoreAlertViewController>();
  c->title_ = std::move(title);
  c->content_ = std::move(withContent);
  c->buttons_ = std::move(withButtons);
  c->verticalAlign_ = withVerticalAlign;
  // Shown over the presenter, which stays on screen.
  c->setModalPresentationStyle(UIModalPresentationStyle::Custom);
  return c;
}

void H5CoreAlertViewController::clickButtonAtIndex(int64_t index) {
  VEXO_DCHECK_MAIN_THREAD();
  if (index < 0 || index >= int64_t(buttons_.size())) return;
  // The delegate may dismiss the alert and so drop its last owner; this reference keeps the object
  // alive until the call returns.
  auto keep = selfAs<H5CoreAlertViewController>();
  if (auto d = delegate()) d->alertViewControllerClickedButtonAtIndex(*this, index);
}

void H5CoreAlertViewController::loadView() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  auto view = std::make_shared<UIView>(screen);
  view->setBackgroundColor(UIColor{0, 0, 0, 0.4});
  setView(view);

  card_ = std::make_shared<UIView>();
  card_->setBackgroundColor(UIColor{0.97, 0.97, 0.97, 1});
  card_->layer()->setCornerRadius(14);
  card_->setClipsToBounds(true);
  view->addSubview(card_);

  double y = kPadding;
  const double textWidth = kCardWidth - 2 * kPadding;
  for (const auto* text : {&title_, &content_}) {
    if (text->empty()) continue;
    auto label = std::make_shared<UILabel>();
    label->setText(*text);
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    // Compares addresses, not texts, so only the title is bold even when both texts are equal.
    label->setFont(text == &title_ ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(13));
    const double h = label->sizeThatFits({textWidth, 0}).height;
    label->setFrame({kPadding, y, textWidth, h});
    card_->addSubview(label);
    y += h + 8;
  }
  // Turns the gap of 8 after the last label into the full padding of 16. Labels 20 and 30 high
  // move y from 16 to 44, to 82 and here to 90.
  y += kPadding - 8;

  // Two buttons side by side, more in a column, as the platform's alerts do.
  const bool row = buttons_.size() == 2;
  const double width = row ? kCardWidth / 2 : kCardWidth;
  // The view tree owns the buttons and the controller owns the tree, so a strong reference in the
  // handlers would form a cycle.
  std::weak_ptr<H5CoreAlertViewController> weak = weakAs<H5CoreAlertViewController>();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto b = UIButton::buttonWithType(UIButtonType::System);
    b->setTitle(buttons_[i], UIControlStateNormal);
    b->layer()->setBorderWidth(0.5);
    b->layer()->setBorderColor(UIColor{0.8, 0.8, 0.8, 1});
    const double bx = row ? width * double(i) : 0;
    const double by = row ? y : y + kButtonHeight * double(i);
    b->setFrame({bx, by, width, kButtonHeight});
    b->addTarget(nullptr, [weak, i](UIControl&) {
      if (auto self = weak.lock()) self->clickButtonAtIndex(int64_t(i));
    }, UIControlEventTouchUpInside);
    card_->addSubview(b);
  }
  // A row adds one button height, a column one for each button: from y = 90, two buttons give 134,
  // three give 222 and none leaves 90.
  const double height = y + kButtonHeight * double(buttons_.empty() ? 0 : (row ? 1 : buttons_.size()));
  double top = (screen.size.height - height) / 2;
  // Values other than 1 and 2 keep the centred position.
  if (verticalAlign_ == 1) top = kEdgeMargin;
  // The lower bound of 0 keeps the top of a very tall card on screen.
  if (verticalAlign_ == 2) top = std::max(0.0, screen.size.height - height - kEdgeMargin);
  card_->setFrame({(screen.size.width - kCardWidth) / 2, top, kCardWidth, height});
}
