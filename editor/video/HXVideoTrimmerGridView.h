#pragma once
// The trimmer's range: the selected part of the thumbnail strip between two end handles,
// with a draggable middle, the dimmed outside, the outlines of the range and (while
// dragging) of the whole strip, and a progress line. Drags keep the range between the
// smallest and largest widths and inside the strip. Main thread only; the delegate is weak.
#include <memory>

#include "editor/photo/views/hx_resizeConrolDelegate.h"
#include "platform/ui/UIView.h"

class HXGridMaskLayer;
class HXResizeControl;
class HXResizeImageControl;
class HXVideoTrimmerGridLayer;
class HXVideoTrimmerGridViewDelegate;

class HXVideoTrimmerGridView : public UIView, public hx_resizeConrolDelegate {
 public:
  // Builds its parts once owned (call setUp after make_shared; `create` does both).
  static std::shared_ptr<HXVideoTrimmerGridView> create(const CGRect& frame);
  explicit HXVideoTrimmerGridView(const CGRect& frame);

  CGRect gridRect() const { return gridRect_; }
  void setGridRect(const CGRect& rect) { setGridRect(rect, false); }
  void setGridRect(const CGRect& rect, bool animated);
  CGRect initialRect() const { return initialRect_; }
  double controlMinWidth() const { return controlMinWidth_; }
  void setControlMinWidth(double width) { controlMinWidth_ = width; }
  double controlMaxWidth() const { return controlMaxWidth_; }
  void setControlMaxWidth(double width) { controlMaxWidth_ = width; }
  double progress() const { return progress_; }
  // Values below 0 are ignored.
  void setProgress(double progress);
  void setHiddenProgress(bool hidden);
  bool isEnabledLeftCorner() const;
  void setEnabledLeftCorner(bool enabled);
  bool isEnabledRightCorner() const;
  void setEnabledRightCorner(bool enabled);
  std::shared_ptr<HXVideoTrimmerGridViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXVideoTrimmerGridViewDelegate>& delegate) { delegate_ = delegate; }

  std::shared_ptr<HXResizeImageControl> leftCornerView() const { return leftCornerView_.lock(); }
  std::shared_ptr<HXResizeImageControl> rightCornerView() const { return rightCornerView_.lock(); }
  std::shared_ptr<HXResizeControl> centerCornerView() const { return centerCornerView_.lock(); }
  std::shared_ptr<HXVideoTrimmerGridLayer> gridLayer() const { return gridLayer_.lock(); }
  std::shared_ptr<HXVideoTrimmerGridLayer> bg_gridLayer() const { return bgGridLayer_.lock(); }
  std::shared_ptr<HXGridMaskLayer> gridMaskLayer() const { return gridMaskLayer_.lock(); }
  std::shared_ptr<UIView> slider() const { return slider_.lock(); }

  // A touch on a handle stops the other handles' drags until a drag ends.
  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  // Inside the bounds or any handle's frame (handles reach beyond the bounds).
  bool pointInside(CGPoint point) const override;

  std::optional<Done> hx_resizeConrolDidBeginResizing(HXResizeControl& control) override;
  std::optional<Done> hx_resizeConrolDidResizing(HXResizeControl& control) override;
  std::optional<Done> hx_resizeConrolDidEndResizing(HXResizeControl& control) override;

 protected:
  void layoutSubviews() override;

 private:
  void setUp();
  CGRect rangeFor(HXResizeControl& control) const;
  std::shared_ptr<UIView> handleOf(const HXResizeControl& control) const;
  void enableHandles(const UIView* except);

  CGRect gridRect_, initialRect_;
  double controlMinWidth_ = 0, controlMaxWidth_ = 0;
  double progress_ = 0;
  std::weak_ptr<HXVideoTrimmerGridViewDelegate> delegate_;
  std::weak_ptr<HXResizeImageControl> leftCornerView_, rightCornerView_;
  std::weak_ptr<HXResizeControl> centerCornerView_;
  std::weak_ptr<HXVideoTrimmerGridLayer> gridLayer_, bgGridLayer_;
  std::weak_ptr<HXGridMaskLayer> gridMaskLayer_;
  std::weak_ptr<UIView> slider_;
};
