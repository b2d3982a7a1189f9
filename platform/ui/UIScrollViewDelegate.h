#pragma once
// The scroll view's delegate. Every operation is optional: the default body answers
// std::nullopt and the scroll view does what it does without a delegate.
#include <memory>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/Done.h"

class UIScrollView;
class UIView;

class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  virtual std::optional<Done> scrollViewDidScroll(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewWillBeginDragging(UIScrollView&) { return std::nullopt; }
  // scrollViewWillEndDragging:withVelocity:targetContentOffset: (points per millisecond, in
  // the direction the offset moves; the delegate may change where the content comes to rest)
  virtual std::optional<Done> scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint* /*target*/) {
    return std::nullopt;
  }
  // scrollViewDidEndDragging:willDecelerate:
  virtual std::optional<Done> scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) { return std::nullopt; }
  virtual std::optional<Done> scrollViewWillBeginDecelerating(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewDidEndDecelerating(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewDidEndScrollingAnimation(UIScrollView&) { return std::nullopt; }
  // viewForZoomingInScrollView: null (or not implemented) means no zooming.
  virtual std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewWillBeginZooming(UIScrollView&, UIView*) { return std::nullopt; }
  virtual std::optional<Done> scrollViewDidZoom(UIScrollView&) { return std::nullopt; }
  // scrollViewDidEndZooming:withView:atScale:
  virtual std::optional<Done> scrollViewDidEndZooming(UIScrollView&, UIView*, double /*scale*/) { return std::nullopt; }
};
