/*
 * Turns a label model into a style, a size and a laid-out title, then paints the bubble behind it.
 * setModel does all the measuring and stores the results; drawRect only reads the stored style and
 * current bounds, so model changes show only after another setModel.
 */
#include "plugins/location/VNMapLabel.h"

#include "platform/ui/UILabel.h"
#include "plugins/location/VNMapLabelModel.h"

VNMapLabel::VNMapLabel() : titleLabel_(std::make_shared<UILabel>()) {
  setBackgroundColor(UIColor::clearColor());
  titleLabel_->setUserInteractionEnabled(true);
  titleLabel_->setNumberOfLines(0);
}

std::shared_ptr<VNMapLabel> VNMapLabel::make() {
  auto view = std::make_shared<VNMapLabel>();
  view->addSubview(view->titleLabel_);
  return view;
}

void VNMapLabel::setModel(std::shared_ptr<VNMapLabelModel> model) {
  model_ = std::move(model);
  // Resetting first keeps a reused label from showing old text or style when the model is null.
  size_ = {50, 50};
  titleSize_ = {};
  style_ = {};
  title_.clear();
  if (model_) {
    title_ = model_->content;
    style_.fontSize = model_->fontSize;
    style_.borderRadius = model_->borderRadius;
    style_.borderWidth = model_->borderWidth;
    style_.borderColor = model_->borderColor.value_or(UIColor::clearColor());
    style_.bgColor = model_->bgColor.value_or(UIColor::clearColor());
    style_.padding = model_->padding;
    style_.textAlign = model_->textAlign;
    style_.color = model_->color.value_or(UIColor::blackColor());
    setAlpha(model_->alpha);
  }
  const double inset = style_.padding + style_.borderWidth;
  if (model_ && model_->width > 0 && model_->height > 0) {
    size_ = {model_->width, model_->height};
  } else if (!title_.empty()) {
    titleSize_ = VNMapBubbleMeasureTitle(title_, style_);
    // Text of 60 by 20 with padding 4 and border 1 has an inset of 5, giving 70 by 30.
    size_ = {titleSize_.width + 2 * inset, titleSize_.height + 2 * inset};
  }
  setFrame({0, 0, size_.width, size_.height});
  // The clamp keeps a fixed size smaller than twice the inset from giving the title a negative
  // size.
  VNMapBubbleApplyTitle(*titleLabel_, title_, style_,
                        {inset, inset, std::max(0.0, size_.width - 2 * inset), std::max(0.0, size_.height - 2 * inset)});
  setNeedsDisplay();
}

void VNMapLabel::drawRect(CGContext& context, CGRect) { VNMapBubbleDraw(context, bounds().size, style_, false); }
