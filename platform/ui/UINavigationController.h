#pragma once
// A stack of controllers with a navigation bar. Push and pop move the appearance of the old
// and new top controllers in the platform's order. Its rotation answers go through the class
// table under "shouldAutorotate" and "supportedInterfaceOrientations", so a category
// registered for "UINavigationController" replaces them. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

class UINavigationController : public UIViewController {
 public:
  static std::shared_ptr<UINavigationController> initWithRootViewController(std::shared_ptr<UIViewController> root);

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
  std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  std::shared_ptr<UIViewController> visibleViewController() const;
  void pushViewController(std::shared_ptr<UIViewController> vc, bool animated);
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  // The controllers taken off, oldest first.
  std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& vc,
                                                                     bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

  std::shared_ptr<UINavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  // Shows the top controller's title and items.
  void updateNavigationBar();
  // Lays out the bar and the top controller's view in the navigation controller's view.
  void layoutContent();

  int64_t supportedInterfaceOrientations() override;
  bool shouldAutorotate() override;
  // The platform's own answers, before any category.
  int64_t systemSupportedInterfaceOrientations();
  bool systemShouldAutorotate();

 protected:
  void loadView() override;
  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;

 private:
  // Moves from `from` to the new top; `forward` slides in from the right.
  void transition(const std::shared_ptr<UIViewController>& from, bool animated, bool forward,
                  std::vector<std::shared_ptr<UIViewController>> removed);
  bool isOnScreen() const;

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UINavigationBar> bar_;
  bool navigationBarHidden_ = false;
  static constexpr double kPushDuration = 0.35;
};
