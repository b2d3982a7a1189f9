/*
 * Makes the view the delegate of each recognizer added to it, so that recognizers attached to this
 * same view may run together; a null recognizer is ignored.
 */
#include "editor/photo/stickers/HXMovingContentView.h"

#include "platform/ui/UIGestureRecognizer.h"

void HXMovingContentView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  recognizer->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(selfAs<HXMovingContentView>()));
  UIView::addGestureRecognizer(recognizer);
}

std::optional<bool> HXMovingContentView::gestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) {
  return recognizer.view().get() == this && other.view().get() == this;
}
