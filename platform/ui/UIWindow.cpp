#include "platform/ui/UIWindow.h"

#include "platform/ui/UIApplication.h"

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> vc) {
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
  rootViewController_ = std::move(vc);
  if (!rootViewController_) return;
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  addSubview(view);
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  UIApplication::sharedApplication()->makeKeyWindow(selfAs<UIWindow>());
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }
