#include "platform/ui/UINavigationBar.h"

#include "platform/ui/UIBarButtonItem.h"

UINavigationBar::UINavigationBar() {
  setBackgroundColor(barTint_);
  layer()->setBorderWidth(0);
}

void UINavigationBar::setBarTintColor(const UIColor& c) {
  barTint_ = c;
  setBackgroundColor(c);
}

std::shared_ptr<UIButton> UINavigationBar::itemButton(const std::shared_ptr<UIBarButtonItem>& item) {
  if (!item) return nullptr;
  auto button = UIButton::buttonWithType(UIButtonType::System);
  button->setTitle(item->title(), UIControlStateNormal);
  if (item->image()) button->setImage(item->image(), UIControlStateNormal);
  if (item->style() == UIBarButtonItemStyle::Done) button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  button->setEnabled(item->isEnabled());
  std::weak_ptr<UIBarButtonItem> weak = item;
  button->addTarget(nullptr, [weak](UIControl&) {
    if (auto i = weak.lock()) i->performAction();
  }, UIControlEventTouchUpInside);
  return button;
}

void UINavigationBar::showItem(const std::shared_ptr<UINavigationItem>& item, const std::string& backTitle,
                               std::function<void()> onBack) {
  for (auto* b : {&backButton_, &leftButton_, &rightButton_})
    if (*b) (*b)->removeFromSuperview(), b->reset();
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
  }
  titleLabel_->setText(item ? item->title() : "");
  onBack_ = std::move(onBack);
  if (item && item->leftBarButtonItem()) {
    leftButton_ = itemButton(item->leftBarButtonItem());
  } else if (!backTitle.empty() && !(item && item->hidesBackButton())) {
    backButton_ = UIButton::buttonWithType(UIButtonType::System);
    backButton_->setTitle("\u2039 " + backTitle, UIControlStateNormal);
    backButton_->addTarget(nullptr, [this](UIControl&) {
      if (auto cb = onBack_) cb();
    }, UIControlEventTouchUpInside);
  }
  if (item && item->rightBarButtonItem()) rightButton_ = itemButton(item->rightBarButtonItem());
  for (auto& b : {backButton_, leftButton_, rightButton_})
    if (b) addSubview(b);
  setNeedsLayout();
}

void UINavigationBar::layoutSubviews() {
  auto b = bounds();
  const double barTop = b.size.height - kHeight;  // the status bar area is above
  if (titleLabel_) titleLabel_->setFrame(CGRectMake(b.size.width * 0.25, barTop, b.size.width * 0.5, kHeight));
  auto left = backButton_ ? backButton_ : leftButton_;
  if (left) {
    auto size = left->sizeThatFits(CGSizeZero);
    left->setFrame(CGRectMake(8, barTop, std::min(size.width + 8, b.size.width * 0.25 - 8), kHeight));
  }
  if (rightButton_) {
    auto size = rightButton_->sizeThatFits(CGSizeZero);
    double w = std::min(size.width + 8, b.size.width * 0.25 - 8);
    rightButton_->setFrame(CGRectMake(b.size.width - 8 - w, barTop, w, kHeight));
  }
}
