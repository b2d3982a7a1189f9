/*
 * Shows one navigation item at a time: showItem() drops the previous buttons and custom views,
 * builds what the new item calls for and asks for layout, while the title label is made once and
 * kept. Colours and fonts come from several settings with a fixed precedence, which the refresh
 * methods apply again when a setting changes. Titles and images are copied into the buttons as
 * they are built, so a later change to an item needs another showItem().
 */
#include "platform/ui/UINavigationBar.h"

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIViewController.h"

UINavigationBar::UINavigationBar() {
  setBackgroundColor(barTint_);
  layer()->setBorderWidth(0);
}

void UINavigationBar::setBarTintColor(const UIColor& c) {
  barTint_ = c;
  // barTint_ holds a colour from the start, so this flag is what tells a chosen tint from the
  // initial one.
  barTintSet_ = true;
  refreshBackground();
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
  barStyle_ = style;
  refreshBackground();
  refreshTitle();
}

void UINavigationBar::setTranslucent(bool translucent) {
  if (translucent == translucent_) return;
  translucent_ = translucent;
  // The superview is laid out again rather than the bar, whose own layout doesn't depend on this
  // flag.
  if (auto container = superview()) container->setNeedsLayout();
}

void UINavigationBar::setTintColor(std::optional<UIColor> color) {
  tint_ = color;
  for (const auto& b : {backButton_, leftButton_, rightButton_})
    if (b) styleButton(*b);
}

void UINavigationBar::setTitleTextAttributes(const UITextAttributes& attributes) {
  titleAttributes_ = attributes;
  refreshTitle();
}

// Takes effect when showItem() next builds a back button.
void UINavigationBar::setBackIndicatorImage(std::shared_ptr<UIImage> image) { backIndicator_ = std::move(image); }

void UINavigationBar::setStandardAppearance(std::optional<UINavigationBarAppearance> appearance) {
  standard_ = std::move(appearance);
  refreshBackground();
  refreshTitle();
}

void UINavigationBar::refreshBackground() {
  // The appearance's colour comes first, then a tint that was set, then black for the black style:
  // a black bar given a red tint is red.
  if (standard_ && standard_->backgroundColor) return setBackgroundColor(*standard_->backgroundColor);
  if (barTintSet_) return setBackgroundColor(barTint_);
  setBackgroundColor(barStyle_ == UIBarStyle::Black ? UIColor::blackColor() : barTint_);
}

void UINavigationBar::refreshTitle() {
  // The first showItem() makes the label and calls this again, so attributes set earlier still
  // reach it.
  if (!titleLabel_) return;
  const UITextAttributes* appearance = standard_ ? &standard_->titleTextAttributes : nullptr;
  // Takes a pointer to an optional member, so it serves colour and font alike. Each is looked up
  // by itself: an appearance with only a font leaves the colour to titleAttributes_ or the
  // fallback.
  auto pick = [&](auto member, auto fallback) {
    if (appearance && appearance->*member) return *(appearance->*member);
    if (titleAttributes_.*member) return *(titleAttributes_.*member);
    return fallback;
  };
  const UIColor plain = barStyle_ == UIBarStyle::Black ? UIColor::whiteColor() : UIColor::blackColor();
  titleLabel_->setTextColor(pick(&UITextAttributes::foregroundColor, plain));
  titleLabel_->setFont(pick(&UITextAttributes::font, UIFont::boldSystemFontOfSize(17)));
}

void UINavigationBar::styleButton(UIButton& button) const {
  if (tint_) button.setTitleColor(*tint_, UIControlStateNormal);
  // The bar-button appearance is applied after the tint and so overrides it. It is looked up by
  // the owning controller, found through the superview; a bar without one gets the tint alone.
  auto owner = superview() ? UIViewController::controllerOfView(*superview()) : nullptr;
  if (!owner) return;
  const auto attributes = UIBarButtonItem::appearanceTitleTextAttributes(*owner, UIControlStateNormal);
  if (attributes.foregroundColor) button.setTitleColor(*attributes.foregroundColor, UIControlStateNormal);
  if (attributes.font) button.titleLabel()->setFont(*attributes.font);
}

std::shared_ptr<UIButton> UINavigationBar::itemButton(const std::shared_ptr<UIBarButtonItem>& item) {
  if (!item) return nullptr;
  auto button = UIButton::buttonWithType(UIButtonType::System);
  button->setTitle(item->title(), UIControlStateNormal);
  if (item->image()) button->setImage(item->image(), UIControlStateNormal);
  // Set before styleButton(), so a font from the appearance can replace the bold one.
  if (item->style() == UIBarButtonItemStyle::Done) button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  button->setEnabled(item->isEnabled());
  styleButton(*button);
  // Held weakly, so the button doesn't keep the item alive; a tap after the item is gone does
  // nothing.
  std::weak_ptr<UIBarButtonItem> weak = item;
  button->addTarget(nullptr, [weak](UIControl&) {
    if (auto i = weak.lock()) i->performAction();
  }, UIControlEventTouchUpInside);
  return button;
}

// The left side takes the first that applies: the item's custom view, its left button, or a back
// button if there is a back title and the item doesn't hide it. A null item gives an empty title
// but can still have a back button.
void UINavigationBar::showItem(const std::shared_ptr<UINavigationItem>& item, const std::string& backTitle,
                               std::function<void()> onBack) {
  // The list holds pointers to the members, so reset() clears the members themselves and not
  // copies.
  for (auto* b : {&backButton_, &leftButton_, &rightButton_})
    if (*b) (*b)->removeFromSuperview(), b->reset();
  for (auto* v : {&leftCustom_, &titleView_})
    if (*v) (*v)->removeFromSuperview(), v->reset();
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    refreshTitle();
  }
  titleLabel_->setText(item ? item->title() : "");
  titleView_ = item ? item->titleView() : nullptr;
  // Hidden rather than removed, as the next item may need the label again.
  titleLabel_->setHidden(titleView_ != nullptr);
  if (titleView_) addSubview(titleView_);
  onBack_ = std::move(onBack);
  if (item && item->leftBarButtonItem() && item->leftBarButtonItem()->customView()) {
    leftCustom_ = item->leftBarButtonItem()->customView();
    addSubview(leftCustom_);
  } else if (item && item->leftBarButtonItem()) {
    leftButton_ = itemButton(item->leftBarButtonItem());
  } else if (!backTitle.empty() && !(item && item->hidesBackButton())) {
    backButton_ = UIButton::buttonWithType(UIButtonType::System);
    backButton_->setTitle(backIndicator_ ? backTitle : "\u2039 " + backTitle, UIControlStateNormal);
    if (backIndicator_) backButton_->setImage(backIndicator_, UIControlStateNormal);
    styleButton(*backButton_);
    backButton_->addTarget(nullptr, [this](UIControl&) {
      // Calls a copy, because the callback may lead to showItem(), which replaces onBack_ and
      // would destroy the function while it runs.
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
  // The title gets the middle half and each side a quarter. In a bar 320 wide it spans 80 to 240,
  // and a button is at most 72 wide, so the left one ends at 80 and the right one starts at 240.
  if (titleLabel_) titleLabel_->setFrame(CGRectMake(b.size.width * 0.25, barTop, b.size.width * 0.5, kHeight));
  // showItem() makes at most one of these two, so they can share the place.
  auto left = backButton_ ? backButton_ : leftButton_;
  if (left) {
    auto size = left->sizeThatFits(CGSizeZero);
    left->setFrame(CGRectMake(8, barTop, std::min(size.width + 8, b.size.width * 0.25 - 8), kHeight));
  }
  if (leftCustom_) {
    // A custom view keeps the size of its frame, without the cap on buttons, and is only moved: to
    // the left margin and the middle of the row.
    const CGSize size = leftCustom_->frame().size;
    leftCustom_->setFrame(CGRectMake(8, barTop + (kHeight - size.height) / 2, size.width, size.height));
  }
  if (titleView_) {
    const CGSize size = titleView_->frame().size;
    titleView_->setFrame(
        CGRectMake((b.size.width - size.width) / 2, barTop + (kHeight - size.height) / 2, size.width, size.height));
  }
  if (rightButton_) {
    auto size = rightButton_->sizeThatFits(CGSizeZero);
    double w = std::min(size.width + 8, b.size.width * 0.25 - 8);
    rightButton_->setFrame(CGRectMake(b.size.width - 8 - w, barTop, w, kHeight));
  }
}
