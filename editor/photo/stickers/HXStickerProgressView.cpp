/*
 * Draws load progress with two shape layers, a thin back ring and a thick stroked arc that reads
 * as a pie. The layers are made lazily by setProgress, which then picks between spinning the ring
 * and showing the pie. The ring's path and its rotation change together: startAnimation opens the
 * ring and stopAnimation closes it. A layout pass rebuilds the layers around the new centre and
 * puts back the spin and the pie from what was there before.
 */
#include "editor/photo/stickers/HXStickerProgressView.h"

#include <cmath>

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIBezierPath.h"

namespace {
constexpr const char* kRotationKey = "rotationAnimation";
}  // namespace

std::shared_ptr<HXStickerProgressView> HXStickerProgressView::initWithFrame(const CGRect& frame) {
  return std::make_shared<HXStickerProgressView>(frame);
}

HXStickerProgressView::HXStickerProgressView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  // The pie is a stroke as wide as its radius: with 18 and 18 the path runs at 18 - 9 = 9 and the
  // line reaches 9 to each side, filling from the centre out to 18.
  circlesSize_ = CGRectMake(20, 1, 18, 18);
  resetProgressView();
}

void HXStickerProgressView::addBackCircleWithSize(double radius, double lineWidth) {
  auto ring = std::make_shared<CAShapeLayer>();
  const CGSize size = bounds().size;
  ring->setFrame(CGRectMake(size.width / 2 - radius, size.height / 2 - radius, 2 * radius, 2 * radius));
  ring->setPath(UIBezierPath::bezierPathWithArcCenter(CGPointMake(radius, radius), radius - lineWidth / 2, 0, 2 * M_PI,
                                                      true).CGPath());
  ring->setFillColor(UIColor::clearColor());
  ring->setBackgroundColor(UIColor::clearColor());
  ring->setStrokeColor(UIColor::whiteColor());
  ring->setLineWidth(lineWidth);
  ring->setLineCap(CGLineCap::Round);
  ring->setStrokeStart(0);
  ring->setStrokeEnd(1);
  backCircle_ = ring;
  layer()->addSublayer(ring);
  // Needs backCircle_ to be set already. It replaces the path above with a closed ring that starts
  // at twelve o'clock and takes its size from circlesSize_, not from the arguments.
  stopAnimation();
}

void HXStickerProgressView::addForeCircleWidthSize(double radius, double lineWidth) {
  auto disc = std::make_shared<CAShapeLayer>();
  const CGSize size = bounds().size;
  disc->setFrame(CGRectMake(size.width / 2 - radius, size.height / 2 - radius, 2 * radius, 2 * radius));
  disc->setPath(UIBezierPath::bezierPathWithArcCenter(CGPointMake(radius, radius), radius - lineWidth / 2, -M_PI / 2,
                                                      3 * M_PI / 2, true).CGPath());
  disc->setFillColor(UIColor::clearColor());
  disc->setBackgroundColor(UIColor::clearColor());
  disc->setStrokeColor(UIColor::whiteColor());
  disc->setLineWidth(lineWidth);
  disc->setLineCap(CGLineCap::Butt);
  disc->setStrokeStart(0);
  disc->setStrokeEnd(0);
  foreCircle_ = disc;
  layer()->addSublayer(disc);
}

void HXStickerProgressView::setProgress(float progress) {
  progress_ = progress;
  if (progress < 0 || std::isnan(progress)) return;
  if (!backCircle_) addBackCircleWithSize(circlesSize_.origin.x, circlesSize_.origin.y);
  if (!foreCircle_) addForeCircleWidthSize(circlesSize_.size.width, circlesSize_.size.height);
  foreCircle_->setStrokeEnd(progress);
  // The layer's own value decides: 0 spins, 0.5 shows half a pie over a still ring, 0.995 spins
  // and drops the pie. A lower value after that builds a new pie layer.
  const double end = foreCircle_->strokeEnd();
  if (end > 0.99) {
    startAnimation();
    foreCircle_->removeFromSuperlayer();
    foreCircle_ = nullptr;
  } else if (end > 0) {
    stopAnimation();
  } else {
    startAnimation();
  }
}

void HXStickerProgressView::startAnimation() {
  // A spin already running is left alone, so repeated calls do not make the ring jump back to its
  // starting angle.
  if (!backCircle_ || backCircle_->animationForKey(kRotationKey)) return;
  // The gap is what makes the turning visible, since a rotating closed ring looks still.
  drawBackCircle(true);
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  spin->setToValue(2 * M_PI);
  spin->setDuration(1);
  spin->setCumulative(true);
  spin->setRepeatCount(HUGE_VALF);
  spin->setRemovedOnCompletion(false);
  backCircle_->addAnimation(spin, kRotationKey);
}

void HXStickerProgressView::stopAnimation() {
  drawBackCircle(false);
  if (!backCircle_) return;
  for (const auto& key : backCircle_->animationKeys()) backCircle_->removeAnimationForKey(key);
}

void HXStickerProgressView::drawBackCircle(bool open) {
  if (!backCircle_) return;
  const double r = circlesSize_.origin.x, lw = circlesSize_.origin.y;
  backCircle_->setPath(UIBezierPath::bezierPathWithArcCenter(CGPointMake(r, r), r - lw / 2, -M_PI / 2,
                                                             open ? 1.3 * M_PI : 1.5 * M_PI, true).CGPath());
}

void HXStickerProgressView::layoutSubviews() {
  UIView::layoutSubviews();
  if (backCircle_) {
    // Read before the rebuild, because the new ring has no animation and addBackCircleWithSize
    // ends by stopping any.
    const bool spinning = backCircle_->animationForKey(kRotationKey) != nullptr;
    backCircle_->removeFromSuperlayer();
    backCircle_ = nullptr;
    addBackCircleWithSize(circlesSize_.origin.x, circlesSize_.origin.y);
    if (spinning) startAnimation();
  }
  if (foreCircle_) {
    foreCircle_->removeFromSuperlayer();
    foreCircle_ = nullptr;
    addForeCircleWidthSize(circlesSize_.size.width, circlesSize_.size.height);
    // A rebuilt pie starts with an empty stroke, so its extent comes back from the stored
    // progress.
    if (progress_ > 0) foreCircle_->setStrokeEnd(progress_);
  }
}

// Leaves no layers at all, so nothing is drawn until the next setProgress builds them again. A
// running spin goes with its ring.
void HXStickerProgressView::resetProgressView() {
  if (backCircle_) backCircle_->removeFromSuperlayer();
  if (foreCircle_) foreCircle_->removeFromSuperlayer();
  backCircle_ = nullptr;
  foreCircle_ = nullptr;
  progress_ = 0;
}
