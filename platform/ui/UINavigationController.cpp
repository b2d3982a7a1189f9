#include "platform/ui/UINavigationController.h"

#include "platform/runtime/ClassTable.h"

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    std::shared_ptr<UIViewController> root) {
  auto nav = std::make_shared<UINavigationController>();
  if (root) nav->pushViewController(std::move(root), false);
  return nav;
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> vc, bool) {
  if (!vc) return;
  vc->navigationController_ = selfAs<UINavigationController>();
  stack_.push_back(std::move(vc));
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool) {
  if (stack_.size() <= 1) return nullptr;
  auto top = stack_.back();
  stack_.pop_back();
  top->navigationController_.reset();
  return top;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) { navigationBarHidden_ = hidden; }

int64_t UINavigationController::supportedInterfaceOrientations() {
  if (auto answer = sendMessageAs<int64_t>("UINavigationController", *this, "supportedInterfaceOrientations"))
    return *answer;
  return systemSupportedInterfaceOrientations();
}

bool UINavigationController::shouldAutorotate() {
  if (auto answer = sendMessageAs<bool>("UINavigationController", *this, "shouldAutorotate")) return *answer;
  return systemShouldAutorotate();
}

int64_t UINavigationController::systemSupportedInterfaceOrientations() {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

bool UINavigationController::systemShouldAutorotate() {
  auto top = topViewController();
  return top ? top->shouldAutorotate() : true;
}
