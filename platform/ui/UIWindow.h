#pragma once
// A window: the root of a view tree, holding its root controller strongly. Main thread only.
#include <memory>

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

class UIWindow : public UIView {
 public:
  using UIView::UIView;

  std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<UIViewController> vc);
  void makeKeyAndVisible();
  bool isKeyWindow() const;

 private:
  std::shared_ptr<UIViewController> rootViewController_;
};
