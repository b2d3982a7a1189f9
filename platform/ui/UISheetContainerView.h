#pragma once
// The presentation's container of a sheet (a page or form sheet that leaves its presenter
// on screen): it fills the window, shows nothing itself and lets touches outside the sheet
// through, and its pan recognizer dismisses the sheet when the user drags the sheet's top
// down, unless the sheet is modal in presentation. Made and owned by the presentation. Main
// thread only.
#include <memory>

#include "platform/ui/UIView.h"

class UIPanGestureRecognizer;
class UIViewController;

class UISheetContainerView : public UIView {
 public:
  // A container for `presented`, whose view it holds; the pan recognizer is added at once.
  static std::shared_ptr<UISheetContainerView> make(const std::shared_ptr<UIViewController>& presented, CGRect frame);

  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

  // The top band of the sheet a swipe-down starts in, and the drag that dismisses.
  static constexpr double kGrabberHeight = 44;
  static constexpr double kDismissDistance = 100;

 private:
  void handlePan(UIPanGestureRecognizer& pan);
  std::weak_ptr<UIViewController> presented_;
};
