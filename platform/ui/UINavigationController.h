#pragma once
// A stack of controllers with a navigation bar. Its rotation answers go through the class
// table under "shouldAutorotate" and "supportedInterfaceOrientations", so a category
// registered for "UINavigationController" replaces them. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/UIViewController.h"

class UINavigationController : public UIViewController {
 public:
  static std::shared_ptr<UINavigationController> initWithRootViewController(std::shared_ptr<UIViewController> root);

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  void pushViewController(std::shared_ptr<UIViewController> vc, bool animated);
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);

  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  int64_t supportedInterfaceOrientations() override;
  bool shouldAutorotate() override;
  // The platform's own answers, before any category.
  int64_t systemSupportedInterfaceOrientations();
  bool systemShouldAutorotate();

 private:
  std::vector<std::shared_ptr<UIViewController>> stack_;
  bool navigationBarHidden_ = false;
};
