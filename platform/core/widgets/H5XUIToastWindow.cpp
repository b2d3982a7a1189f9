/*
 * Gives the toast a window of its own: show() makes it when there is none and puts the toast
 * inside, and hide() takes it down once the toast is gone.
 */
#include "platform/core/widgets/H5XUIToastWindow.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<H5XUIToastWindow> H5XUIToastWindow::initWithSuperView(const std::shared_ptr<UIView>& superView,
                                                                      bool withType) {
  auto toast = std::make_shared<H5XUIToastWindow>();
  toast->initToast(superView, withType);
  toast->sizing_ = superView;
  return toast;
}

void H5XUIToastWindow::show(bool animated) {
  if (!window_) {
    auto sizing = sizing_.lock();
    // The view given at creation sets the window's size; if it is gone by now, the screen's bounds
    // stand in.
    window_ = std::make_shared<UIWindow>(sizing ? sizing->bounds() : UIScreen::mainScreen().bounds());
    window_->setWindowLevel(UIWindowLevelAlert);
    window_->setUserInteractionEnabled(false);  // touches go on to the app's windows
    window_->setBackgroundColor(std::nullopt);
  }
  window_->addSubview(selfAs<UIView>());
  window_->setHidden(false);
  H5XUIToast::show(animated);
}

void H5XUIToastWindow::hide(bool animated) {
  if (!isShowing()) return;
  H5XUIToast::hide(animated);
  std::weak_ptr<H5XUIToastWindow> weak = weakAs<H5XUIToastWindow>();
  auto takeDown = [weak] {
    auto self = weak.lock();
    // During the wait the toast may be shown again, and then its window must stay. Otherwise both
    // lines below matter: window and toast hold each other, and this breaks the cycle.
    if (!self || self->isShowing() || !self->window_) return;
    self->removeFromSuperview();
    self->window_->setHidden(true);
    self->window_.reset();
  };
  if (animated) DispatchQueue::main()->asyncAfter(0.25, takeDown);
  else takeDown();
}
