#pragma once
// A view controller with a fixed "Processing..." overlay: a dark box with a spinner and the
// text, centred on the controller's view and shown in the key window until hidden, or for
// 15 s at most. The overlay is made on the first show and reused. Main thread only.
#include <memory>

#include "platform/ui/UIViewController.h"
#include "plugins/media/picker/VNQMProgressOverlay.h"

class VNUIViewControllerHUD : public UIViewController {
 public:
  VNUIViewControllerHUD();

  void showProgressHUD();
  // Nothing before the first show.
  void hideProgressHUD();
  void viewDidLayoutSubviews() override;

  // Null until the first show.
  const std::shared_ptr<UIButton>& progressHUD() const { return overlay_.button(); }
  const std::shared_ptr<UIView>& HUDContainer() const { return overlay_.container(); }
  const std::shared_ptr<UIActivityIndicatorView>& HUDIndicatorView() const { return overlay_.indicator(); }
  const std::shared_ptr<UILabel>& HUDLabel() const { return overlay_.label(); }

  static constexpr double kSelfHideDelay = 15;

 private:
  VNQMProgressOverlay overlay_;
};
