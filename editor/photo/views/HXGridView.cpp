/*
 * Shows a crop frame and lets eight handles drag it. The line layer, the mask and the handles'
 * layout follow gridRect_, which setGridRect stores after heldToRatio has fitted it to the chosen
 * ratio. A drag must begin with hx_resizeConrolDidBeginResizing, which saves initialRect_; each
 * later step computes a fresh rectangle from that start and the handle's translation. hitTest
 * leaves just the touched handle enabled, and the end of the drag enables them all again.
 */
#include "editor/photo/views/HXGridView.h"

#include <cmath>
#include <cstdlib>

#include "editor/photo/bars/HXExtraAspectRatioProtocol.h"
#include "editor/photo/views/HXGridLayer.h"
#include "editor/photo/views/HXGridMaskLayer.h"
#include "editor/photo/views/HXGridViewDelegate.h"
#include "editor/photo/views/HXResizeControl.h"

namespace {
// The built-in ratios, index 2 to 8, in landscape form.
constexpr int kBuiltIn[][2] = {{1, 1}, {3, 2}, {4, 3}, {5, 3}, {15, 9}, {16, 9}, {16, 10}};

// Entry i describes ratio index i + 1: "Original" is index 1, and "16x9", entry 6, is index 7.
const std::vector<std::string>& builtInDescs(bool horizontal) {
  static const std::vector<std::string> h{"Original", "1x1", "3x2", "4x3", "5x3", "15x9", "16x9", "16x10"};
  static const std::vector<std::string> v{"Original", "1x1", "2x3", "3x4", "3x5", "9x15", "9x16", "10x16"};
  return horizontal ? h : v;
}

double up(double v) { return std::ceil(v); }
}  // namespace

// Setup follows construction because the handles take a shared pointer to the view as their
// delegate, and none exists inside the constructor.
std::shared_ptr<HXGridView> HXGridView::initWithFrame(const CGRect& frame) {
  auto view = std::shared_ptr<HXGridView>(new HXGridView(frame));
  view->customInit();
  return view;
}

void HXGridView::customInit() {
  auto mask = std::make_shared<HXGridMaskLayer>();
  mask->setFrame(bounds());
  mask->setMaskColor({0, 0, 0, 0.5});
  layer()->addSublayer(mask);
  gridMaskLayer_ = mask;

  auto grid = std::make_shared<HXGridLayer>();
  grid->setFrame(bounds());
  grid->setLineWidth(2);
  grid->setBgColor(UIColor::clearColor());
  grid->setGridColor(UIColor::whiteColor());
  layer()->addSublayer(grid);
  gridLayer_ = grid;

  // setShowMaskLayer below hands gridRect_ to the mask, so the frame has to be set first.
  setGridRect(CGRectInset(bounds(), 20, 20));
  controlMinSize_ = CGSizeMake(80, 80);
  controlMaxRect_ = CGRectInset(bounds(), 20, 20);
  controlSize_ = CGSizeZero;
  setShowMaskLayer(true);

  topLeft_ = createResizeControl();
  topRight_ = createResizeControl();
  bottomLeft_ = createResizeControl();
  bottomRight_ = createResizeControl();
  topEdge_ = createResizeControl();
  leftEdge_ = createResizeControl();
  bottomEdge_ = createResizeControl();
  rightEdge_ = createResizeControl();
}

std::shared_ptr<HXResizeControl> HXGridView::createResizeControl() {
  auto handle = std::make_shared<HXResizeControl>(CGRectMake(0, 0, 30, 30));
  handle->setDelegate(selfAs<HXGridView>());
  addSubview(handle);
  return handle;
}

void HXGridView::setExtraAspectRatioList(std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> list) {
  extraList_ = std::move(list);
  // Descriptions of an earlier list would name ratios no longer offered.
  extraAspectRatioVerticalDescs_.clear();
  extraAspectRatioHorizontallyDescs_.clear();
}

// Hiding clears the mask but leaves gridRect_ alone, so showing it again restores the same clear
// area. A hidden mask also means that the view takes no touches.
void HXGridView::setShowMaskLayer(bool show) {
  if (show != showMaskLayer_) {
    showMaskLayer_ = show;
    if (auto mask = gridMaskLayer()) {
      if (show)
        mask->setMaskRect(gridRect_, true);
      else
        mask->clearMaskWithAnimated(true);
    }
  }
  setUserInteractionEnabled(show);
}

// Sets flags only; the shapes change with the next grid or mask rectangle.
void HXGridView::setCircle(bool circle) {
  if (auto grid = gridLayer()) grid->setCircle(circle);
  if (auto mask = gridMaskLayer()) mask->setCircle(circle);
}

bool HXGridView::quarterTurned() const {
  return angle_ == 90 || angle_ == 270 || angle_ == -90 || angle_ == -270;
}

// A quarter turn swaps the orientation: a horizontal 16 x 9 at 90 degrees counts as 9 x 16.
bool HXGridView::effectivelyHorizontal() const { return aspectRatioHorizontally_ != quarterTurned(); }

// Index 1 is the ratio of controlSize_, 2 to 8 are built in, and 101 onwards are entries of the
// extra list. Anything else gives the zero size, which callers take as a free ratio.
CGSize HXGridView::aspectRatioSize() const {
  const bool horizontal = effectivelyHorizontal();
  if (aspectRatio_ == 1) {
    if (controlSize_.width == 0 || controlSize_.height == 0) return CGSizeZero;
    // Both forms give the same ratio: 400 x 300 becomes 1 by 0.75 or 1.333 by 1.
    return horizontal ? CGSizeMake(1, controlSize_.height / controlSize_.width)
                      : CGSizeMake(controlSize_.width / controlSize_.height, 1);
  }
  if (aspectRatio_ >= 2 && aspectRatio_ <= 8) {
    const auto& r = kBuiltIn[aspectRatio_ - 2];
    return horizontal ? CGSizeMake(r[0], r[1]) : CGSizeMake(r[1], r[0]);
  }
  if (aspectRatio_ > 100 && aspectRatio_ - 101 < extraList_.size()) {
    const auto& item = *extraList_[aspectRatio_ - 101];
    const double w = std::abs(double(item.hx_aspectWidth())), h = std::abs(double(item.hx_aspectHeight()));
    // An automatic item follows the orientation and the turn, so 9 x 16 becomes 16 x 9 when
    // horizontal. A fixed item is swapped by a quarter turn alone.
    const bool swap = item.autoAspectRatio() ? horizontal : quarterTurned();
    return swap ? CGSizeMake(h, w) : CGSizeMake(w, h);
  }
  return CGSizeZero;
}

std::vector<std::string> HXGridView::aspectRatioDescs() {
  if (extraList_.empty()) return builtInDescs(aspectRatioHorizontally_);
  // Each orientation has its own cache, filled on first use and kept until the list is replaced.
  auto& cache = aspectRatioHorizontally_ ? extraAspectRatioHorizontallyDescs_ : extraAspectRatioVerticalDescs_;
  if (!cache.empty()) return cache;
  for (const auto& item : extraList_) {
    long w = std::labs(long(item->hx_aspectWidth())), h = std::labs(long(item->hx_aspectHeight()));
    if (aspectRatioHorizontally_ && item->autoAspectRatio()) std::swap(w, h);
    auto delimiter = item->hx_aspectDelimiter();
    cache.push_back(std::to_string(w) + (delimiter.empty() ? "x" : delimiter) + std::to_string(h));
  }
  return cache;
}

// Keeps the width and the centre and derives the height, shrinking both when the height exceeds
// the allowed area. With a maximum height of 260, a 200 x 200 frame held to 2 x 3 would need 300,
// so it becomes 173.3 x 260.
CGRect HXGridView::heldToRatio(CGRect rect) const {
  const CGSize ratio = aspectRatioSize();
  if (ratio == CGSizeZero) return rect;
  const double w = rect.size.width, h = rect.size.height;
  double newHeight = w * ratio.height / ratio.width;
  if (newHeight > controlMaxRect_.size.height) {
    const double maxHeight = controlMaxRect_.size.height;
    const double newWidth = w * (maxHeight / newHeight);
    rect.origin.x += (w - newWidth) / 2;
    rect.size.width = newWidth;
    newHeight = maxHeight;
  }
  rect.origin.y += (h - newHeight) / 2;
  rect.size.height = newHeight;
  return rect;
}

// The mask is updated only on request, and then always with a fade, whatever `animated` says.
void HXGridView::setGridRect(const CGRect& rect, bool maskLayer, bool animated, std::function<void(bool)> completion) {
  gridRect_ = heldToRatio(rect);
  setNeedsLayout();
  if (auto grid = gridLayer()) grid->setGridRect(gridRect_, animated, std::move(completion));
  if (maskLayer && showMaskLayer_)
    if (auto mask = gridMaskLayer()) mask->setMaskRect(gridRect_, true);
}

void HXGridView::setAspectRatio(uint64_t index, bool animated) {
  // With an extra list, index 1 is stored as 101, its first entry; 0 stays 0, the free ratio.
  const uint64_t stored = !extraList_.empty() && index != 0 ? index + 100 : index;
  if (stored == aspectRatio_) return;
  aspectRatio_ = stored;
  // Going to a free ratio leaves the frame as it is and does not call the delegate.
  if (aspectRatioSize() == CGSizeZero) return;
  // The grid layer stores the completion and belongs to this view, so a strong capture would form
  // a cycle.
  std::weak_ptr<HXGridView> weak = weakAs<HXGridView>();
  setGridRect(gridRect_, false, animated, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate()) d->hx_gridViewDidAspectRatio(*self);
  });
}

void HXGridView::layoutSubviews() {
  UIView::layoutSubviews();
  if (auto mask = gridMaskLayer()) mask->setFrame(bounds());
  if (auto grid = gridLayer()) grid->setFrame(bounds());
  auto tl = topLeftCornerView(), tr = topRightCornerView(), bl = bottomLeftCornerView(), br = bottomRightCornerView();
  auto top = topEdgeView(), left = leftEdgeView(), bottom = bottomEdgeView(), right = rightEdgeView();
  if (!tl || !tr || !bl || !br || !top || !left || !bottom || !right) return;
  const CGRect g = gridRect_;
  auto centreOn = [](HXResizeControl& handle, double x, double y) {
    const CGSize s = handle.frame().size;
    handle.setFrame(CGRectMake(x - s.width / 2, y - s.height / 2, s.width, s.height));
  };
  centreOn(*tl, CGRectGetMinX(g), CGRectGetMinY(g));
  centreOn(*tr, CGRectGetMaxX(g), CGRectGetMinY(g));
  centreOn(*bl, CGRectGetMinX(g), CGRectGetMaxY(g));
  centreOn(*br, CGRectGetMaxX(g), CGRectGetMaxY(g));
  // Edge handles fill the gaps between the corners, so the corners are placed first. For a frame
  // from 20 to 280 with 30-point corners, the top handle starts at x = 35 and is 230 wide.
  const CGRect TL = tl->frame(), TR = tr->frame(), BL = bl->frame(), BR = br->frame();
  const double th = top->frame().size.height, lw = left->frame().size.width;
  const double bh = bottom->frame().size.height, rw = right->frame().size.width;
  top->setFrame(CGRectMake(CGRectGetMaxX(TL), CGRectGetMinY(g) - th / 2, CGRectGetMinX(TR) - CGRectGetMaxX(TL), th));
  left->setFrame(CGRectMake(CGRectGetMinX(g) - lw / 2, CGRectGetMaxY(TL), lw, CGRectGetMinY(BL) - CGRectGetMaxY(TL)));
  bottom->setFrame(CGRectMake(CGRectGetMaxX(BL), CGRectGetMinY(BL), CGRectGetMinX(BR) - CGRectGetMaxX(BL), bh));
  right->setFrame(CGRectMake(CGRectGetMaxX(g) - rw / 2, CGRectGetMaxY(TR), rw, CGRectGetMinY(BR) - CGRectGetMaxY(TR)));
}

std::optional<Done> HXGridView::hx_resizeConrolDidBeginResizing(HXResizeControl&) {
  auto self = selfAs<HXGridView>();  // the delegate may let the grid go
  initialRect_ = gridRect_;
  dragging_ = true;
  if (auto d = delegate()) d->hx_gridViewDidBeginResizing(*this);
  return done;
}

std::optional<Done> HXGridView::hx_resizeConrolDidResizing(HXResizeControl& handle) {
  auto self = selfAs<HXGridView>();
  // Being unanimated, this also completes a ratio change that is still animating.
  setGridRect(cropRectMakeWithResizeControlView(handle), false, false);
  if (auto d = delegate()) d->hx_gridViewDidResizing(*this);
  return done;
}

std::optional<Done> HXGridView::hx_resizeConrolDidEndResizing(HXResizeControl&) {
  auto self = selfAs<HXGridView>();
  enableCornerViewUserInteraction(nullptr);
  if (auto d = delegate()) d->hx_gridViewDidEndResizing(*this);
  // Cleared after the delegate call, so the delegate still sees the drag as running.
  dragging_ = false;
  return done;
}

HXGridView::Handle HXGridView::handleKind(const HXResizeControl& handle) const {
  const std::pair<const std::weak_ptr<HXResizeControl>*, Handle> handles[] = {
      {&topLeft_, Handle::TopLeft},     {&topRight_, Handle::TopRight}, {&bottomLeft_, Handle::BottomLeft},
      {&bottomRight_, Handle::BottomRight}, {&topEdge_, Handle::Top}, {&leftEdge_, Handle::Left},
      {&bottomEdge_, Handle::Bottom},   {&rightEdge_, Handle::Right}};
  for (const auto& [weak, kind] : handles)
    if (weak->lock().get() == &handle) return kind;
  return Handle::None;
}

// Computes the dragged rectangle in stages: move the sides, keep within the allowed area, then
// enforce the minimum size. The result may be off the ratio; setGridRect corrects that through
// heldToRatio.
CGRect HXGridView::cropRectMakeWithResizeControlView(const HXResizeControl& handle) const {
  const CGRect I = initialRect_, M = controlMaxRect_;
  const double tx = handle.translation().x, ty = handle.translation().y;
  const CGSize ratio = aspectRatioSize();
  // Both factors are zero for a free ratio, which removes the cross terms in the edge cases below.
  const double r = ratio.width != 0 ? ratio.height / ratio.width : 0;
  const double s = ratio.height != 0 ? ratio.width / ratio.height : 0;
  const bool held = r != 0 && s != 0;
  const bool horizontal = aspectRatioHorizontally_;
  const double Ix = I.origin.x, Iy = I.origin.y, Iw = I.size.width, Ih = I.size.height;
  const double Imaxx = CGRectGetMaxX(I), Imaxy = CGRectGetMaxY(I), Imidx = CGRectGetMidX(I), Imidy = CGRectGetMidY(I);

  const Handle kind = handleKind(handle);
  const bool leftSide = kind == Handle::TopLeft || kind == Handle::Left || kind == Handle::BottomLeft;
  const bool topSide = kind == Handle::TopLeft || kind == Handle::Top || kind == Handle::TopRight;
  const bool horizontalEdge = kind == Handle::Top || kind == Handle::Bottom;
  const bool verticalEdge = kind == Handle::Left || kind == Handle::Right;
  // The corner's one number: the horizontal form follows the component giving the smaller
  // frame, the vertical form the larger.
  auto pick = [horizontal](double a, double b, bool largerWhenHorizontal) {
    return largerWhenHorizontal == horizontal ? std::max(a, b) : std::min(a, b);
  };

  double x, y, w, h;
  switch (kind) {
    // A held edge grows the other dimension evenly on both sides. At 3 x 2, s is 1.5, so pulling
    // the top up by 20 adds 30 to the width and moves x left by 15.
    case Handle::Top: x = Ix + s * ty / 2, y = Iy + ty, w = Iw - s * ty, h = Ih - ty; break;
    case Handle::Left: x = Ix + tx, y = Iy + r * tx / 2, w = Iw - tx, h = Ih - r * tx; break;
    case Handle::Bottom: x = Ix - s * ty / 2, y = Iy, w = Iw + s * ty, h = Ih + ty; break;
    case Handle::Right: x = Ix, y = Iy - r * tx / 2, w = Iw + tx, h = Ih + r * tx; break;
    case Handle::TopLeft:
      if (!held) { x = Ix + tx, y = Iy + ty, w = Iw - tx, h = Ih - ty; break; }
      {
        // With tx = 10 and ty = 20, the horizontal form takes 20 and narrows the frame by 20; the
        // vertical form takes 10.
        const double g = pick(tx, ty, true);
        x = Ix + g, y = Iy + r * g, w = Iw - g, h = Ih - r * g;
      }
      break;
    case Handle::TopRight:
      if (!held) { x = Ix, y = Iy + ty, w = Iw + tx, h = Ih - ty; break; }
      {
        // Moving right enlarges the frame here while moving down shrinks it, so tx is negated to
        // make both count as shrinking.
        const double g = pick(ty, -tx, true);
        x = Ix, y = Iy + r * g, w = Iw - g, h = Ih - r * g;
      }
      break;
    case Handle::BottomLeft:
      if (!held) { x = Ix + tx, y = Iy, w = Iw - tx, h = Ih + ty; break; }
      {
        const double g = pick(tx, -ty, true);
        x = Ix + g, y = Iy, w = Iw - g, h = Ih - r * g;
      }
      break;
    case Handle::BottomRight:
      if (!held) { x = Ix, y = Iy, w = Iw + tx, h = Ih + ty; break; }
      {
        const double g = pick(tx, ty, false);
        x = Ix, y = Iy, w = Iw + g, h = Ih + r * g;
      }
      break;
    default: return gridRect_;
  }

  const double minW = controlMinSize_.width, minH = controlMinSize_.height;
  // Too small in both directions under a ratio: the frame keeps its last rectangle.
  if (held && up(w) < up(minW) && up(h) < up(minH)) return gridRect_;

  // Rounding up tolerates a fraction of a point: with a limit of 20, x = 19.5 passes and x = 19 is
  // stopped. A stopped left or top side keeps the opposite side where it was when the drag began.
  if (up(x) < up(M.origin.x)) x = M.origin.x, w = Imaxx - x;
  if (up(y) < up(M.origin.y)) y = M.origin.y, h = Imaxy - y;
  if (up(x + w) > up(CGRectGetMaxX(M))) w = CGRectGetMaxX(M) - x;
  if (up(y + h) > up(CGRectGetMaxY(M))) h = CGRectGetMaxY(M) - y;

  // At the minimum width the side opposite the handle stays put, and a held edge drag stays
  // centred on its starting middle.
  if (up(w) <= up(minW)) {
    w = minW;
    if (leftSide) x = Imaxx - w;
    if (held) {
      h = r * w;
      if (verticalEdge) y = Imidy - h / 2;
      if (horizontalEdge) x = Imidx - w / 2;
      if (topSide) y = Imaxy - h;
    }
  }
  // Runs after the width check, so the height minimum has the last word. At 3 x 2 with an 80 x 80
  // minimum, width 80 gives height 53.3, which is raised to 80 and widens the frame to 120.
  if (up(h) <= up(minH)) {
    h = minH;
    if (topSide) y = Imaxy - h;
    if (held) {
      if (verticalEdge) y = Imidy - h / 2;
      w = s * h;
      if (horizontalEdge) x = Imidx - w / 2;
      if (leftSide) x = Imaxx - w;
    }
  }
  if (held) {
    if (w == M.size.width)
      y = Iy, h = r * w;
    else if (h == M.size.height)
      x = Ix, w = s * h;
  }
  return CGRectMake(x, y, w, h);
}

// Null enables every handle; a view that is not a handle disables them all.
void HXGridView::enableCornerViewUserInteraction(const UIView* view) {
  for (const auto& sub : subviews())
    if (auto* handle = dynamic_cast<HXResizeControl*>(sub.get()))
      handle->setUserInteractionEnabled(!view || view == handle);
}

// Touches on the view itself, away from the handles, answer null and so can reach what lies
// beneath. Disabling the other handles keeps a second finger from dragging one during a drag.
std::shared_ptr<UIView> HXGridView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  if (hit.get() == this) return nullptr;
  enableCornerViewUserInteraction(hit.get());
  return hit;
}
