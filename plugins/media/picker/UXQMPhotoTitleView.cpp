/*
 * Draws a dark rounded pill holding a text label and an arrow, and fits its own width to the text.
 * The getters create both parts on demand, so updateTitleView works before or after
 * addTitleViewSubViews, but nothing shows until the latter has run. The style stored by an update
 * is the one a later tap reports.
 */
#include "plugins/media/picker/UXQMPhotoTitleView.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITextStyle.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"

UXQMPhotoTitleView::UXQMPhotoTitleView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor{65 / 255.0, 65 / 255.0, 65 / 255.0, 1});
  // Half the height of 30 that updateTitleView sets, which makes the ends semicircles.
  layer()->setCornerRadius(15);
  setClipsToBounds(true);
}

void UXQMPhotoTitleView::addTitleViewSubViews() {
  addSubview(titleLabel());
  addSubview(imageView());
  // Weak, because the view holds the recogniser and a strong capture would keep the view alive for
  // good.
  std::weak_ptr<UXQMPhotoTitleView> weak = weakAs<UXQMPhotoTitleView>();
  addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer&) {
    if (auto self = weak.lock()) self->tapTitleView();
  }));
}

std::shared_ptr<UILabel> UXQMPhotoTitleView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setFont(UIFont::systemFontOfSize(16));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  }
  return titleLabel_;
}

std::shared_ptr<UIImageView> UXQMPhotoTitleView::imageView() {
  if (!imageView_) imageView_ = UIImageView::initWithImage(imageNamedFromMyBundle("photo_arrow_down"));
  return imageView_;
}

void UXQMPhotoTitleView::updateTitleView(const std::string& text, int64_t style) {
  style_ = style;
  auto label = titleLabel();
  label->setText(text);
  const double maxWidth = UIScreen::mainScreen().bounds().size.width - 100;
  // A text 80 wide puts the label at 10 to 90, the arrow at 100 and the pill's width at 134;
  // longer texts stop at the screen's width less 100.
  const double width = std::min(maxWidth, TextLayout::measure(text, UITextStyleMake(label->font()), maxWidth).width);
  label->setFrame(CGRectMake(10, 0, width, 30));
  auto arrow = imageView();
  arrow->setFrame(CGRectMake(10 + width + 10, 0, 24, 24));
  arrow->setCenter(CGPointMake(arrow->center().x, label->center().y));
  // Puts the origin back to zero on each update, so a caller that places the pill must do so
  // afterwards.
  setFrame(CGRectMake(0, 0, arrow->frame().origin.x + 24 + 10, 30));
  if (style == 0) arrow->setImage(imageNamedFromMyBundle("photo_arrow_down"));
  else if (style == 1) arrow->setImage(imageNamedFromMyBundle("photo_arrow_up"));
}

void UXQMPhotoTitleView::tapTitleView() {
  if (tapCallback) tapCallback(style_);
}
