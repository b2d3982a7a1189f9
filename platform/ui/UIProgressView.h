#pragma once
// A thin bar filled to the progress (0..1) in the tint colour over the track.
// Not interactive. Main thread only.
#include "platform/ui/UIView.h"

class UIProgressView : public UIView {
 public:
  UIProgressView();
  explicit UIProgressView(const CGRect& frame);

  double progress() const { return progress_; }
  void setProgress(double p) { setProgress(p, false); }
  void setProgress(double p, bool animated);
  UIColor progressTintColor() const { return tint_; }
  void setProgressTintColor(const UIColor& c) { tint_ = c, setNeedsDisplay(); }
  UIColor trackTintColor() const { return track_; }
  void setTrackTintColor(const UIColor& c) { track_ = c, setNeedsDisplay(); }

  CGSize sizeThatFits(CGSize) const override { return {bounds().size.width, 4}; }
  void drawRect(CGContext& ctx, CGRect rect) override;

 private:
  double progress_ = 0;
  UIColor tint_ = UIColor::systemBlueColor();
  UIColor track_{0.89, 0.89, 0.9, 1};
};
