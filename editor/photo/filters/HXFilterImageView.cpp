/*
 * Runs the base view's rendered picture through an optional filter at the picture's current time,
 * and asks for a redraw when the filter is set.
 */
#include "editor/photo/filters/HXFilterImageView.h"

#include "editor/photo/filters/HXFilter.h"

void HXFilterImageView::setFilter(std::shared_ptr<HXFilter> filter) {
  filter_ = std::move(filter);
  setNeedsDisplay();
}

std::shared_ptr<::CIImage> HXFilterImageView::renderedCIImageInRect(const CGRect& rect) {
  auto image = HXContextImageView::renderedCIImageInRect(rect);
  if (image && filter_) return filter_->imageByProcessingImage(image, CIImageTime());
  return image;
}
