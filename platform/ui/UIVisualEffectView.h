#pragma once
// A view that blurs what lies behind it. Headless, the blur is a dimmed fill of the effect's
// tone over the view's bounds; subviews go into the content view. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/UIView.h"

enum class UIBlurEffectStyle : int64_t { ExtraLight = 0, Light = 1, Dark = 2 };

struct UIBlurEffect {
  UIBlurEffectStyle style = UIBlurEffectStyle::Light;
  static UIBlurEffect effectWithStyle(UIBlurEffectStyle style) { return {style}; }
  // The fill standing in for the blur.
  UIColor tint() const;
};

class UIVisualEffectView : public UIView {
 public:
  // initWithEffect: (the view must be shared to hold its content view).
  static std::shared_ptr<UIVisualEffectView> initWithEffect(const UIBlurEffect& effect);
  explicit UIVisualEffectView(const UIBlurEffect& effect) : effect_(effect) {}

  const UIBlurEffect& effect() const { return effect_; }
  void setEffect(const UIBlurEffect& effect) { effect_ = effect, setNeedsDisplay(); }
  std::shared_ptr<UIView> contentView() const { return contentView_; }

  void drawRect(CGContext& context, CGRect rect) override;

 protected:
  void layoutSubviews() override;

 private:
  UIBlurEffect effect_;
  std::shared_ptr<UIView> contentView_;
};
