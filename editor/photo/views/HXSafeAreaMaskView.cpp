/*
 * Dims everything outside a stored rectangle through one mask layer, which is told of a rectangle
 * just while the mask shows.
 */
#include "editor/photo/views/HXSafeAreaMaskView.h"

#include "editor/photo/views/HXGridMaskLayer.h"

HXSafeAreaMaskView::HXSafeAreaMaskView(const CGRect& frame) : UIView(frame) {
  auto mask = std::make_shared<HXGridMaskLayer>();
  mask->setFrame(bounds());
  mask->setMaskColor({0, 0, 0, 0.5});
  // The layer tree keeps the mask alive; the member is weak.
  layer()->addSublayer(mask);
  gridMaskLayer_ = mask;
}

void HXSafeAreaMaskView::setMaskRect(const CGRect& rect) {
  // Stored even while hidden, so the next show uses the latest rectangle.
  maskRect_ = rect;
  if (showMaskLayer_)
    if (auto mask = gridMaskLayer()) mask->setMaskRect(rect, true);
}

void HXSafeAreaMaskView::setShowMaskLayer(bool show) {
  if (show == showMaskLayer_) return;
  showMaskLayer_ = show;
  auto mask = gridMaskLayer();
  if (!mask) return;
  if (show)
    mask->setMaskRect(maskRect_, true);
  else
    mask->clearMaskWithAnimated(true);
}
