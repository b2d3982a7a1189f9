#pragma once
// The bar at the top of a navigation controller: the top item's title in the middle, a back
// button (the previous item's title, or "Back") or the left item, and the right item.
// Owned by its navigation controller's view. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIView.h"

class UINavigationBar : public UIView {
 public:
  UINavigationBar();

  // What the bar shows; `backTitle` empty means no back button. `onBack` runs when it is tapped.
  void showItem(const std::shared_ptr<UINavigationItem>& item, const std::string& backTitle, std::function<void()> onBack);
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIButton> backButton() const { return backButton_; }
  UIColor barTintColor() const { return barTint_; }
  void setBarTintColor(const UIColor& c);
  static constexpr double kHeight = 44;

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIButton> itemButton(const std::shared_ptr<UIBarButtonItem>& item);

  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIButton> backButton_, leftButton_, rightButton_;
  std::function<void()> onBack_;
  UIColor barTint_{0.97, 0.97, 0.97, 1};
};
