#pragma once
// A spinning wheel of spokes that turns on the hand-driven clock while animating; hidden
// when stopped unless told otherwise. Not interactive. Main thread only.
#include "platform/ui/UIView.h"

enum class UIActivityIndicatorViewStyle : int64_t { WhiteLarge = 0, White = 1, Gray = 2, Medium = 100, Large = 101 };

class UIActivityIndicatorView : public UIView {
 public:
  explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::Medium);

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  UIColor color() const { return color_; }
  void setColor(const UIColor& c) { color_ = c, setNeedsDisplay(); }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  CGSize sizeThatFits(CGSize) const override;
  void drawRect(CGContext& ctx, CGRect rect) override;

 private:
  UIActivityIndicatorViewStyle style_;
  UIColor color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};
