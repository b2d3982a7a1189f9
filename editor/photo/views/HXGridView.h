#pragma once
// The crop frame over the picture: thirds and corner marks, a dimming mask outside it, and
// eight drag handles (corners and edges) that resize it, free or holding an aspect ratio,
// within controlMaxRect and no smaller than controlMinSize. Touches inside the frame go
// through to the picture below. Held by its superview; the handles and layers belong to the
// view and layer trees. The delegate is weak. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/photo/views/hx_resizeConrolDelegate.h"
#include "platform/ui/UIView.h"

class HXExtraAspectRatioProtocol;
class HXGridLayer;
class HXGridMaskLayer;
class HXGridViewDelegate;
class HXResizeControl;

class HXGridView : public UIView, public hx_resizeConrolDelegate {
 public:
  // initWithFrame: the view's own set-up needs it owned (the handles hold it weakly).
  static std::shared_ptr<HXGridView> initWithFrame(const CGRect& frame);

  bool isDragging() const { return dragging_; }
  bool showMaskLayer() const { return showMaskLayer_; }
  // Shows (animated) or clears the mask when the value changes; always the view's user
  // interaction, so a grid without mask lets every touch through.
  void setShowMaskLayer(bool show);
  bool aspectRatioHorizontally() const { return aspectRatioHorizontally_; }
  void setAspectRatioHorizontally(bool v) { aspectRatioHorizontally_ = v; }
  const std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>>& extraAspectRatioList() const { return extraList_; }
  void setExtraAspectRatioList(std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> list);
  int64_t angle() const { return angle_; }
  void setAngle(int64_t degrees) { angle_ = degrees; }
  // 0 free, 1 "Original", 2 to 8 the built-in ratios, 100 + i item i of the extra list.
  uint64_t aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(uint64_t index) { setAspectRatio(index, false); }
  void setAspectRatio(uint64_t index, bool animated);
  // Stores the index as it is: no mapping, no change of the frame, no delegate call.
  void setAspectRatioWithoutDelegate(uint64_t index) { aspectRatio_ = index; }
  std::shared_ptr<HXGridViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXGridViewDelegate>& d) { delegate_ = d; }
  // Draws and leaves clear a circle as wide as the frame instead of the rectangle.
  void setCircle(bool circle);

  std::shared_ptr<HXResizeControl> topLeftCornerView() const { return topLeft_.lock(); }
  std::shared_ptr<HXResizeControl> topRightCornerView() const { return topRight_.lock(); }
  std::shared_ptr<HXResizeControl> bottomLeftCornerView() const { return bottomLeft_.lock(); }
  std::shared_ptr<HXResizeControl> bottomRightCornerView() const { return bottomRight_.lock(); }
  std::shared_ptr<HXResizeControl> topEdgeView() const { return topEdge_.lock(); }
  std::shared_ptr<HXResizeControl> leftEdgeView() const { return leftEdge_.lock(); }
  std::shared_ptr<HXResizeControl> bottomEdgeView() const { return bottomEdge_.lock(); }
  std::shared_ptr<HXResizeControl> rightEdgeView() const { return rightEdge_.lock(); }
  std::shared_ptr<HXGridMaskLayer> gridMaskLayer() const { return gridMaskLayer_.lock(); }
  std::shared_ptr<HXGridLayer> gridLayer() const { return gridLayer_.lock(); }

  CGSize controlMinSize() const { return controlMinSize_; }
  void setControlMinSize(CGSize size) { controlMinSize_ = size; }
  // The picture's size as shown, the reference of "Original".
  CGSize controlSize() const { return controlSize_; }
  void setControlSize(CGSize size) { controlSize_ = size; }
  CGRect controlMaxRect() const { return controlMaxRect_; }
  void setControlMaxRect(const CGRect& rect) { controlMaxRect_ = rect; }
  CGRect initialRect() const { return initialRect_; }
  void setInitialRect(const CGRect& rect) { initialRect_ = rect; }
  CGRect gridRect() const { return gridRect_; }

  // One operation, five entry points: the frame is held to the ratio and the max height,
  // stored, drawn, and (mask flag and showMaskLayer) the mask follows, animated.
  void setGridRect(const CGRect& rect) { setGridRect(rect, true, false, nullptr); }
  void setGridRect(const CGRect& rect, bool maskLayer) { setGridRect(rect, maskLayer, false, nullptr); }
  void setGridRectAnimated(const CGRect& rect, bool animated) { setGridRect(rect, false, animated, nullptr); }
  void setGridRect(const CGRect& rect, bool maskLayer, bool animated) { setGridRect(rect, maskLayer, animated, nullptr); }
  void setGridRect(const CGRect& rect, bool maskLayer, bool animated, std::function<void(bool)> completion);

  // The ratio as a width and a height for the current orientation; zero: no ratio.
  CGSize aspectRatioSize() const;
  // The descriptions of the ratios for the current aspectRatioHorizontally.
  std::vector<std::string> aspectRatioDescs();

  std::shared_ptr<HXResizeControl> createResizeControl();
  // The frame a drag of the handle asks for, from initialRect and the handle's translation.
  CGRect cropRectMakeWithResizeControlView(const HXResizeControl& handle) const;
  // Each handle interactive only if `view` is null or is that handle.
  void enableCornerViewUserInteraction(const UIView* view);
  // Touches on the grid view itself (inside the frame, on no handle) are not taken.
  std::shared_ptr<UIView> hitTest(CGPoint point) override;

  std::optional<Done> hx_resizeConrolDidBeginResizing(HXResizeControl& handle) override;
  std::optional<Done> hx_resizeConrolDidResizing(HXResizeControl& handle) override;
  std::optional<Done> hx_resizeConrolDidEndResizing(HXResizeControl& handle) override;

 protected:
  explicit HXGridView(const CGRect& frame) : UIView(frame) {}
  void layoutSubviews() override;

 private:
  enum class Handle { TopLeft, TopRight, BottomLeft, BottomRight, Top, Left, Bottom, Right, None };
  void customInit();
  Handle handleKind(const HXResizeControl& handle) const;
  CGRect heldToRatio(CGRect rect) const;
  bool effectivelyHorizontal() const;
  bool quarterTurned() const;

  bool dragging_ = false;
  bool showMaskLayer_ = false;
  bool aspectRatioHorizontally_ = false;
  std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> extraList_;
  int64_t angle_ = 0;
  uint64_t aspectRatio_ = 0;
  std::weak_ptr<HXGridViewDelegate> delegate_;
  std::weak_ptr<HXResizeControl> topLeft_, topRight_, bottomLeft_, bottomRight_;
  std::weak_ptr<HXResizeControl> topEdge_, leftEdge_, bottomEdge_, rightEdge_;
  std::weak_ptr<HXGridMaskLayer> gridMaskLayer_;
  std::weak_ptr<HXGridLayer> gridLayer_;
  std::vector<std::string> extraAspectRatioVerticalDescs_, extraAspectRatioHorizontallyDescs_;
  CGSize controlMinSize_;
  CGSize controlSize_;
  CGRect gridRect_;
  CGRect controlMaxRect_;
  CGRect initialRect_;
};
