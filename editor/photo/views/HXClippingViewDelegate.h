#pragma once
// What the clipping view tells the editing view while the crop is moved, zoomed, reset and
// turned. Every operation is required but the fixed-size crop's turn. Held weakly. Main
// thread only.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/Done.h"

class HXClippingView;

class HXClippingViewDelegate {
 public:
  // Takes the clipping view's new frame inside an animation that changes it.
  using ZoomingBlock = std::function<void(CGRect frame)>;

  virtual ~HXClippingViewDelegate() = default;
  // A pinch begins, or an animation is about to change the frame; null: not told of the frame.
  virtual ZoomingBlock hx_clippingViewWillBeginZooming(HXClippingView& view) = 0;
  virtual void hx_clippingViewDidZoom(HXClippingView& view) = 0;
  virtual void hx_clippingViewDidEndZooming(HXClippingView& view) = 0;
  virtual void hx_clippingViewWillBeginDragging(HXClippingView& view) = 0;
  // Scrolling came to rest: after a deceleration, or a drag that ended without one.
  virtual void hx_clippingViewDidEndDecelerating(HXClippingView& view) = 0;
  // The fixed-size crop mode's turn (degrees): the delegate turns the picture itself. Not
  // answered (std::nullopt): the clipping view turns its crop instead.
  virtual std::optional<Done> vn_rotate(HXClippingView&, int64_t /*angle*/) { return std::nullopt; }
};
