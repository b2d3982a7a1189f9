#pragma once
// The bar at the top of a navigation controller: the top item's title in the middle, a back
// button (the previous item's back item or title, or "Back") or the left item, and the right
// item. Its look: style, bar tint, tint (the buttons' titles), title attributes, the back
// indicator, and the standard appearance (the scroll-edge one is kept for callers; the bar
// always draws the standard one). Bars here are opaque unless made translucent, and a
// translucent bar has the top controller's view laid out under it, as on the platform.
// Owned by its navigation controller's view. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBarAppearance.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITextAttributes.h"
#include "platform/ui/UIView.h"

// UIBarStyle, as the platform numbers it.
enum class UIBarStyle : int64_t { Default = 0, Black = 1 };

class UINavigationBar : public UIView {
 public:
  UINavigationBar();

  // What the bar shows; `backTitle` empty means no back button. `onBack` runs when it is tapped.
  void showItem(const std::shared_ptr<UINavigationItem>& item, const std::string& backTitle, std::function<void()> onBack);
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIButton> backButton() const { return backButton_; }
  UIColor barTintColor() const { return barTint_; }
  void setBarTintColor(const UIColor& c);
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  // The colour of the buttons' titles; absent: the system buttons' own.
  std::optional<UIColor> tintColor() const { return tint_; }
  void setTintColor(std::optional<UIColor> color);
  const UITextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const UITextAttributes& attributes);
  // Shown in the back button in place of the chevron.
  std::shared_ptr<UIImage> backIndicatorImage() const { return backIndicator_; }
  void setBackIndicatorImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<UIImage> backIndicatorTransitionMaskImage() const { return backIndicatorMask_; }
  void setBackIndicatorTransitionMaskImage(std::shared_ptr<UIImage> image) { backIndicatorMask_ = std::move(image); }
  const std::optional<UINavigationBarAppearance>& standardAppearance() const { return standard_; }
  void setStandardAppearance(std::optional<UINavigationBarAppearance> appearance);
  const std::optional<UINavigationBarAppearance>& scrollEdgeAppearance() const { return scrollEdge_; }
  void setScrollEdgeAppearance(std::optional<UINavigationBarAppearance> appearance) { scrollEdge_ = std::move(appearance); }
  // The bar's own height, below the status bar area it also covers.
  static constexpr double kHeight = 44;

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIButton> itemButton(const std::shared_ptr<UIBarButtonItem>& item);
  // The tint, then the bar button appearance of the controller showing the bar.
  void styleButton(UIButton& button) const;
  void refreshBackground();
  void refreshTitle();

  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIButton> backButton_, leftButton_, rightButton_;
  // An item's own views (a custom left view, a title view), at the sizes they have.
  std::shared_ptr<UIView> leftCustom_, titleView_;
  std::function<void()> onBack_;
  UIColor barTint_{0.97, 0.97, 0.97, 1};
  bool barTintSet_ = false;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  bool translucent_ = false;
  std::optional<UIColor> tint_;
  UITextAttributes titleAttributes_;
  std::shared_ptr<UIImage> backIndicator_, backIndicatorMask_;
  std::optional<UINavigationBarAppearance> standard_, scrollEdge_;
};
