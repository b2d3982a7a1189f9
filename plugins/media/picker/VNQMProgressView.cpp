/*
 * Keeps one shape layer for the life of the view and gives it a new arc at each draw. Setting the
 * progress only stores the value and asks for a redraw; drawRect turns the value into a path.
 */
#include "plugins/media/picker/VNQMProgressView.h"

#include <cmath>

#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIBezierPath.h"

VNQMProgressView::VNQMProgressView() : VNQMProgressView(CGRectZero) {}

VNQMProgressView::VNQMProgressView(const CGRect& frame) : UIView(frame), progressLayer_(std::make_shared<CAShapeLayer>()) {
  setBackgroundColor(UIColor::clearColor());
  progressLayer_->setFillColor(UIColor::clearColor());
  progressLayer_->setStrokeColor(UIColor::whiteColor());
  progressLayer_->setOpacity(1);
  progressLayer_->setLineCap(CGLineCap::Round);
  progressLayer_->setLineWidth(5);
  progressLayer_->setShadowColor(UIColor::blackColor());
  progressLayer_->setShadowOffset(CGSizeMake(1, 1));
  progressLayer_->setShadowOpacity(0.5);
  progressLayer_->setShadowRadius(2);
}

void VNQMProgressView::setProgress(double progress) {
  progress_ = progress;
  setNeedsDisplay();
}

void VNQMProgressView::drawRect(CGContext&, CGRect rect) {
  progressLayer_->setFrame(bounds());
  const CGPoint center = CGPointMake(rect.size.width / 2, rect.size.height / 2);
  const double start = -M_PI / 2;
  // Angles grow clockwise from -pi/2, the top: progress 0.25 ends at 0, on the right, and 1 ends
  // at 3pi/2, a full ring.
  progressLayer_->setPath(
      UIBezierPath::bezierPathWithArcCenter(center, rect.size.width / 2, start, progress_ * 2 * M_PI + start, true).CGPath());
  progressLayer_->removeFromSuperlayer();
  layer()->addSublayer(progressLayer_);
}
