/*
 * Lays out and paints the bubble over one marker. setAnnotation copies the callout's look and text
 * out of the model, sizes the view to the measured title and places the label; drawRect later
 * paints from that copy and uses the model just to see whether it is still alive.
 */
#include "plugins/location/VNMapCalloutView.h"

#include "platform/ui/UILabel.h"
#include "plugins/location/VNMapMarkerModel.h"

VNMapCalloutView::VNMapCalloutView() : titleLabel_(std::make_shared<UILabel>()) {
  setBackgroundColor(UIColor::clearColor());
  titleLabel_->setUserInteractionEnabled(true);
  titleLabel_->setNumberOfLines(0);
}

std::shared_ptr<VNMapCalloutView> VNMapCalloutView::make() {
  auto view = std::make_shared<VNMapCalloutView>();
  view->addSubview(view->titleLabel_);
  return view;
}

void VNMapCalloutView::setAnnotation(const std::shared_ptr<VNMapMarkerModel>& annotation) {
  // The same model returns early even if its fields have changed since, so the copied style stays.
  // Null passes on and resets the bubble to an empty 50 × 50.
  if (annotation == annotation_.lock() && annotation) return;
  annotation_ = annotation;
  size_ = {50, 50};
  titleSize_ = {};
  style_ = {};
  title_.clear();
  if (annotation) {
    const auto& callout = annotation->callout;
    title_ = callout && !callout->content.empty() ? callout->content : annotation->title.value_or("");
    if (callout) {
      style_.fontSize = callout->fontSize;
      style_.borderRadius = callout->borderRadius;
      style_.borderWidth = callout->borderWidth;
      style_.borderColor = callout->borderColor.value_or(UIColor::clearColor());
      style_.bgColor = callout->bgColor.value_or(UIColor::whiteColor());
      style_.padding = callout->padding;
      style_.textAlign = callout->textAlign;
      style_.color = callout->color.value_or(UIColor::blackColor());
    }
  }
  const double inset = style_.padding + style_.borderWidth;
  if (!title_.empty()) {
    titleSize_ = VNMapBubbleMeasureTitle(title_, style_);
    // A title of 80 × 17 with padding 8 and border 1 has inset 9 and gives 98 × 40: 17 + 18 + 5
    // for the pointer, which hangs below the label.
    size_ = {titleSize_.width + 2 * inset, titleSize_.height + 2 * inset + kVNMapBubblePointerHeight};
  }
  setFrame({0, 0, size_.width, size_.height});
  VNMapBubbleApplyTitle(*titleLabel_, title_, style_, {inset, inset, titleSize_.width, titleSize_.height});
  setNeedsDisplay();
}

void VNMapCalloutView::drawRect(CGContext& context, CGRect) {
  if (!annotation_.lock()) return;
  VNMapBubbleDraw(context, bounds().size, style_, true);
}
