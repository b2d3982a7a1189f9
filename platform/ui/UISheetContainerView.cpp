/*
 * Hosts a presented sheet's view over its presenter and turns a downward drag from the sheet's top
 * into a dismissal. make connects a pan recognizer to handlePan; gestureRecognizerShouldBegin
 * judges where the drag started, and handlePan judges at its end how far it went. The controller
 * is held weakly, so both look it up again before using it.
 */
#include "platform/ui/UISheetContainerView.h"

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

std::shared_ptr<UISheetContainerView> UISheetContainerView::make(const std::shared_ptr<UIViewController>& presented,
                                                                 CGRect frame) {
  auto container = std::make_shared<UISheetContainerView>();
  container->setFrame(frame);
  container->presented_ = presented;
  container->addSubview(presented->view());
  auto pan = std::make_shared<UIPanGestureRecognizer>();
  // The container keeps the recognizer and the recognizer keeps this handler, so a strong capture
  // would be a cycle that never frees the container.
  std::weak_ptr<UISheetContainerView> weak = container;
  pan->addTarget(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
  });
  container->addGestureRecognizer(pan);
  return container;
}

std::shared_ptr<UIView> UISheetContainerView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  return hit.get() == this ? nullptr : hit;
}

bool UISheetContainerView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  auto presented = presented_.lock();
  if (!presented || !presented->isViewLoaded()) return false;
  auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
  if (!pan) return true;
  const CGRect sheet = presented->view()->frame();
  // Location less translation gives where the finger went down: at 130 after moving 20 it started
  // at 110, inside the band 100 to 144 of a sheet whose top is 100.
  const double startY = pan->locationInView(this).y - pan->translationInView(this).y;
  return startY >= sheet.origin.y && startY < sheet.origin.y + kGrabberHeight;
}

namespace {
// The presented controller, or the top controller of a navigation stack presented, asks to stay.
bool isModal(const UIViewController& presented) {
  if (presented.isModalInPresentation()) return true;
  auto* nav = dynamic_cast<const UINavigationController*>(&presented);
  auto top = nav ? nav->topViewController() : nullptr;
  return top && top->isModalInPresentation();
}
}  // namespace

void UISheetContainerView::handlePan(UIPanGestureRecognizer& pan) {
  if (pan.state() != UIGestureRecognizerState::Ended || pan.translationInView(this).y < kDismissDistance) return;
  auto presented = presented_.lock();
  if (presented && !isModal(*presented)) presented->dismissViewControllerAnimated(true);
}
