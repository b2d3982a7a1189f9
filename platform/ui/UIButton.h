/*
 * Values are stored per combination of state bits and read back through one lookup that falls back
 * to simpler states. The current title and image are worked out from the live state at each call
 * and never cached, so only the label and image view have to be brought up to date, which refresh
 * does after a setter or a state change.
 */
#pragma once
// A control with a title and an image per control state, laid out centred in its content
// insets. A tap sends TouchUpInside and PrimaryActionTriggered. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

// UIButtonType, as the platform numbers it.
enum class UIButtonType : int64_t { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5, Close = 7 };

class UIButton : public UIControl {
 public:
  UIButton();
  explicit UIButton(const CGRect& frame);
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

  UIButtonType buttonType() const { return type_; }
  void setTitle(std::optional<std::string> title, uint64_t state);
  // The state's title, else the normal one.
  std::optional<std::string> titleForState(uint64_t state) const;
  void setTitleColor(std::optional<UIColor> color, uint64_t state);
  UIColor titleColorForState(uint64_t state) const;
  void setImage(std::shared_ptr<UIImage> image, uint64_t state);
  std::shared_ptr<UIImage> imageForState(uint64_t state) const;
  void setBackgroundImage(std::shared_ptr<UIImage> image, uint64_t state);
  std::shared_ptr<UIImage> backgroundImageForState(uint64_t state) const;
  // A state without any title, even a normal one, reads as an empty string here, while
  // titleForState answers nullopt.
  std::string currentTitle() const { return titleForState(state()).value_or(""); }
  std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

  // Null on a button made by a constructor until a setter, a state change, a layout pass or a move
  // to a superview creates the parts.
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }
  UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const UIEdgeInsets& insets);

  CGSize sizeThatFits(CGSize size) const override;
  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override;

 protected:
  void layoutSubviews() override;
  void stateDidChange() override;
  uint64_t primaryEvents() const override { return UIControlEventPrimaryActionTriggered; }
  void didMoveToSuperview() override;

 private:
  void ensureParts();
  void refresh();
  // Defined in the source file, so it can be instantiated only from there.
  template <class T>
  static std::optional<T> lookup(const std::map<uint64_t, T>& m, uint64_t state);

  UIButtonType type_ = UIButtonType::Custom;
  // Keyed by the full state bit mask, so a combined state can have its own entry. Passing nullopt
  // to the setter removes the entry and brings the fallback back.
  std::map<uint64_t, std::string> titles_;
  std::map<uint64_t, UIColor> titleColors_;
  std::map<uint64_t, std::shared_ptr<UIImage>> images_, backgrounds_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UIEdgeInsets contentInsets_;
};
