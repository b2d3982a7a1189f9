/*
 * Makes a view for each bar item that shows something and places them in a row. Setting the items
 * builds the views and asks for layout, which measures them and hands out the remaining width. The
 * item and view lists run in parallel, so an index into one is good for the other.
 */
#include "platform/ui/UIToolbar.h"

UIToolbar::UIToolbar() : UIToolbar(CGRectMake(0, 0, 320, 44)) {}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) { setBackgroundColor(UIColor{0.97, 0.97, 0.97, 1}); }

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
  for (auto& v : views_)
    if (v) v->removeFromSuperview();
  views_.clear();
  items_ = std::move(items);
  for (const auto& item : items_) {
    std::shared_ptr<UIView> view;
    if (item && item->customView()) {
      view = item->customView();
    } else if (item && !item->isSpace()) {
      auto button = UIButton::buttonWithType(UIButtonType::System);
      button->setTitle(item->title(), UIControlStateNormal);
      if (item->image()) button->setImage(item->image(), UIControlStateNormal);
      button->setEnabled(item->isEnabled());
      // Held weakly, so the button does not keep its item alive; a tap after the item is gone does
      // nothing.
      std::weak_ptr<UIBarButtonItem> weak = item;
      button->addTarget(nullptr, [weak](UIControl&) {
        if (auto i = weak.lock()) i->performAction();
      }, UIControlEventTouchUpInside);
      view = button;
    }
    if (view) addSubview(view);
    // Spaces push a null to keep the two lists aligned.
    views_.push_back(view);
  }
  setNeedsLayout();
}

std::shared_ptr<UIView> UIToolbar::viewForItem(const UIBarButtonItem& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return views_[i];
  return nullptr;
}

void UIToolbar::layoutSubviews() {
  constexpr double kPad = 8;
  auto b = bounds();
  std::vector<double> widths;
  double used = kPad * 2;
  int flexible = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    double w = 0;
    if (items_[i] && items_[i]->isFlexibleSpace()) ++flexible;
    else if (items_[i] && items_[i]->width() > 0) w = items_[i]->width();
    else if (views_[i]) w = views_[i]->sizeThatFits(CGSizeZero).width + 12;
    widths.push_back(w);
    used += w;
  }
  // In a 320 wide bar with items taking 104, used is 120, and two flexible spaces get 100 apiece.
  const double share = flexible ? std::max(0.0, b.size.width - used) / flexible : 0;
  double x = kPad;
  for (size_t i = 0; i < items_.size(); ++i) {
    const double w = items_[i] && items_[i]->isFlexibleSpace() ? share : widths[i];
    if (views_[i]) views_[i]->setFrame(CGRectMake(x, 0, w, b.size.height));
    x += w;
  }
}
