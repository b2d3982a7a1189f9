#pragma once
// The bar shown while the video is trimmed: a cancel button on the left and an OK button on
// the right, on a translucent dark strip. Main thread only; held by its superview (and by
// the controller, which keeps it between uses), the delegate weakly.
#include <memory>

#include "platform/ui/UIView.h"

class HXVideoClipToolbarDelegate;
class UIButton;

class HXVideoClipToolbar : public UIView {
 public:
  static std::shared_ptr<HXVideoClipToolbar> initWithFrame(const CGRect& frame);
  explicit HXVideoClipToolbar(const CGRect& frame) : UIView(frame) {}

  std::shared_ptr<HXVideoClipToolbarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXVideoClipToolbarDelegate>& d) { delegate_ = d; }
  std::shared_ptr<UIButton> cancelButton() const { return cancelButton_.lock(); }
  std::shared_ptr<UIButton> okButton() const { return okButton_.lock(); }

  // The OK button keeps 54 points from the right edge.
  void layoutSubviews() override;

 private:
  void setUp();

  std::weak_ptr<HXVideoClipToolbarDelegate> delegate_;
  std::weak_ptr<UIButton> cancelButton_, okButton_;
};
