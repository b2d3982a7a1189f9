/*
 * Swaps the picker shown by a host that may already be on screen, sending the appearance calls by
 * hand. Layout then keeps the picker's view at the host's bounds, and later appearance changes
 * reach it through appearanceChildren().
 */
#include "plugins/media/camera/ZPEmptyBlackViewController.h"

#include "platform/foundation/MainThreadCheck.h"

void ZPEmptyBlackViewController::addImagePicker(const std::shared_ptr<UIViewController>& picker) {
  VEXO_DCHECK_MAIN_THREAD();
  auto host = view();
  // Walks a copy, because removing a view changes the host's own list.
  for (const auto& subview : std::vector(host->subviews())) subview->removeFromSuperview();
  auto old = picker_;
  picker_ = picker;
  if (!picker) return;
  const bool onScreen = isAppeared();
  if (old && old != picker && onScreen) {
    old->beginAppearanceTransition(false, false);
    old->endAppearanceTransition();
  }
  picker->view()->setFrame(host->bounds());
  host->addSubview(picker->view());
  // The picker listens to the camera once it has appeared; a host already on screen shows it now.
  if (onScreen) {
    picker->beginAppearanceTransition(true, false);
    picker->endAppearanceTransition();
  }
}

void ZPEmptyBlackViewController::viewDidLayoutSubviews() {
  UINavigationController::viewDidLayoutSubviews();
  // The isViewLoaded() test keeps a layout pass from loading the view early.
  if (picker_ && picker_->isViewLoaded()) picker_->view()->setFrame(view()->bounds());
}

std::vector<std::shared_ptr<UIViewController>> ZPEmptyBlackViewController::appearanceChildren() const {
  if (!picker_) return {};
  return {picker_};
}
