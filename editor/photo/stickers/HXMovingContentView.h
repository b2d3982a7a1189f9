#pragma once
// The inner view of a moving sticker: holds the display view and the gesture recognizers,
// and lets its own drag, pinch and rotation run together. Main thread only; owned by its
// moving view.
#include <memory>

#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIView.h"

class HXMovingContentView : public UIView, public UIGestureRecognizerDelegate {
 public:
  using UIView::UIView;
  // Makes itself the recognizer's delegate before adding it.
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  // YES exactly when both recognizers are attached to this view.
  std::optional<bool> gestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;
};
