#pragma once
// A context image view whose picture passes through a filter at the picture's time before
// it is shown or rendered. Main thread only.
#include "editor/photo/filters/HXContextImageView.h"

class HXFilter;

class HXFilterImageView : public HXContextImageView {
 public:
  using HXContextImageView::HXContextImageView;

  const std::shared_ptr<HXFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<HXFilter> filter);

  std::shared_ptr<::CIImage> renderedCIImageInRect(const CGRect& rect) override;

 private:
  std::shared_ptr<HXFilter> filter_;
};
