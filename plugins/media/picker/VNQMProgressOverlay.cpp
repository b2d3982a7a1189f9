/*
 * Builds its views on the first show and keeps them, so a later show only restarts the spinner and
 * adds the same button to the window again. The place of the box comes from the last bounds given
 * to layoutIn, which may be called before anything is built: they are stored then and applied at
 * the end of build.
 */
#include "plugins/media/picker/VNQMProgressOverlay.h"

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kBoxWidth = 120, kBoxHeight = 90;
}  // namespace

void VNQMProgressOverlay::build() {
  button_ = UIButton::buttonWithType(UIButtonType::Custom);
  button_->setBackgroundColor(UIColor::clearColor());
  container_ = std::make_shared<UIView>();
  container_->setBackgroundColor(UIColor::darkGrayColor());
  container_->setAlpha(0.7);
  container_->layer()->setCornerRadius(8);
  container_->setClipsToBounds(true);
  indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
  label_ = std::make_shared<UILabel>();
  label_->setTextAlignment(NSTextAlignmentCenter);
  label_->setText(text_);
  label_->setFont(UIFont::systemFontOfSize(15));
  label_->setTextColor(UIColor::whiteColor());
  container_->addSubview(label_);
  container_->addSubview(indicator_);
  button_->addSubview(container_);
  layoutIn(bounds_);
}

void VNQMProgressOverlay::layoutIn(const CGRect& bounds) {
  bounds_ = bounds;
  if (!container_) return;
  // Bounds of 320 x 480 put the box at x = (320 - 120) / 2 = 100 and y = (480 - 90) / 2 = 195.
  container_->setFrame(CGRectMake((bounds.size.width - kBoxWidth) / 2, (bounds.size.height - kBoxHeight) / 2, kBoxWidth,
                                  kBoxHeight));
  // Centred across the box: (120 - 30) / 2 = 45.
  indicator_->setFrame(CGRectMake(45, 15, 30, 30));
  label_->setFrame(CGRectMake(0, 40, kBoxWidth, 50));
}

void VNQMProgressOverlay::show() {
  if (!button_) build();
  indicator_->startAnimating();
  if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(button_);
}

void VNQMProgressOverlay::hide() {
  if (!button_) return;
  indicator_->stopAnimating();
  button_->removeFromSuperview();
}
