#pragma once
// The toast of older systems: the same toast shown in a window of its own above the app's
// windows, which it takes down again when it hides. Main thread only; owns its window while
// shown, and the window holds it.
#include <memory>

#include "platform/core/widgets/H5XUIToast.h"

class UIWindow;

class H5XUIToastWindow : public H5XUIToast {
 public:
  // `superView` sizes the toast's window; `withType` YES for rich text.
  static std::shared_ptr<H5XUIToastWindow> initWithSuperView(const std::shared_ptr<UIView>& superView, bool withType);

  void show(bool animated) override;
  void hide(bool animated) override;
  std::shared_ptr<UIWindow> toastWindow() const { return window_; }

 private:
  std::weak_ptr<UIView> sizing_;
  std::shared_ptr<UIWindow> window_;
};
