#pragma once
// An invisible drag handle: its pan gesture becomes a translation in whole points, reported
// to the delegate as begin, move and end. The crop grid and the video trimmer use it. The
// delegate is weak. Main thread only.
#include <memory>

#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIView.h"

class hx_resizeConrolDelegate;

class HXResizeControl : public UIView {
 public:
  explicit HXResizeControl(const CGRect& frame);

  std::shared_ptr<hx_resizeConrolDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<hx_resizeConrolDelegate>& d) { delegate_ = d; }
  std::shared_ptr<UIPanGestureRecognizer> gestureRecognizer() const { return gestureRecognizer_; }
  // The drag's translation as last handed to the delegate: the recogniser's translation in
  // the superview plus startPoint, rounded.
  CGPoint translation() const { return translation_; }
  // The recogniser's translation, rounded, when the drag began.
  CGPoint startPoint() const { return startPoint_; }
  // The recogniser's enabled flag.
  bool isEnabled() const;
  void setEnabled(bool enabled);

  // The recogniser's action.
  void handlePan(UIPanGestureRecognizer& recognizer);

  void TEST_setTranslation(CGPoint translation) { translation_ = translation; }

 protected:
  // The recogniser joins the handle once the handle is owned (weak target).
  void didMoveToSuperview() override;

 private:
  bool recognizerAttached_ = false;

  std::weak_ptr<hx_resizeConrolDelegate> delegate_;
  std::shared_ptr<UIPanGestureRecognizer> gestureRecognizer_;
  CGPoint translation_;
  CGPoint startPoint_;
};
