/*
 * Passes the work to overlay_, which is laid out from this view's bounds before each show and
 * after each layout pass.
 */
#include "plugins/media/picker/VNUIViewControllerHUD.h"

#include "platform/foundation/DispatchQueue.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"

VNUIViewControllerHUD::VNUIViewControllerHUD() : overlay_(vnqm_localizedStringForKey("Processing...")) {}

void VNUIViewControllerHUD::showProgressHUD() {
  overlay_.layoutIn(view()->bounds());
  overlay_.show();
  std::weak_ptr<VNUIViewControllerHUD> weak = weakAs<VNUIViewControllerHUD>();
  // The timer holds the controller weakly, so a controller released within the 15 s is simply
  // skipped.
  DispatchQueue::main()->asyncAfter(kSelfHideDelay, [weak] {
    if (auto self = weak.lock()) self->hideProgressHUD();
  });
}

void VNUIViewControllerHUD::hideProgressHUD() { overlay_.hide(); }

void VNUIViewControllerHUD::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  overlay_.layoutIn(view()->bounds());
}
