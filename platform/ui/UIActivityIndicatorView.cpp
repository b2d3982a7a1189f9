/*
 * Draws a ring of eight spokes whose opacity pattern is turned by the scheduler's clock while
 * animating and stands still otherwise. Starting and stopping only set the flag and visibility and
 * ask for a redraw; the frame to show is worked out afresh in drawRect, with no stored phase.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include <cmath>

#include "platform/foundation/TaskScheduler.h"
#include "platform/graphics/CGContext.h"

namespace {
bool large(UIActivityIndicatorViewStyle s) {
  return s == UIActivityIndicatorViewStyle::WhiteLarge || s == UIActivityIndicatorViewStyle::Large;
}
bool white(UIActivityIndicatorViewStyle s) {
  return s == UIActivityIndicatorViewStyle::WhiteLarge || s == UIActivityIndicatorViewStyle::White;
}
}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : style_(style), color_(white(style) ? UIColor::whiteColor() : UIColor::grayColor()) {
  const double side = large(style) ? 37 : 20;
  setFrame(CGRectMake(0, 0, side, side));
  setUserInteractionEnabled(false);
  setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  // A running spinner stays visible and the new setting applies when it stops; a stopped one is
  // hidden or shown at once.
  if (!animating_) setHidden(h);
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
  const double side = large(style_) ? 37 : 20;
  return {side, side};
}

void UIActivityIndicatorView::drawRect(CGContext& ctx, CGRect) {
  auto b = bounds();
  const double r = std::min(b.size.width, b.size.height) / 2;
  constexpr int kSpokes = 8;
  // One turn a second: the brightest spoke moves with the clock.
  const int lead = animating_ ? int(std::fmod(TaskScheduler::shared().now(), 1.0) * kSpokes) : 0;
  for (int i = 0; i < kSpokes; ++i) {
    const double angle = 2 * M_PI * i / kSpokes;
    // With lead 4, spoke 4 is faintest at 0.25 and spoke 3 strongest at 1. Adding kSpokes keeps
    // the remainder from going negative for spokes before lead.
    const double fade = 0.25 + 0.75 * double((i - lead + kSpokes) % kSpokes) / (kSpokes - 1);
    ctx.saveGState();
    // Moving to the centre before rotating makes the spokes turn about it; the saved state stops
    // these transforms from piling up between spokes.
    ctx.translateCTM(CGRectGetMidX(b), CGRectGetMidY(b));
    ctx.concatCTM(CGAffineTransformMakeRotation(angle));
    ctx.fillRect(CGRectMake(r * 0.45, -r * 0.09, r * 0.55, r * 0.18), {color_.red, color_.green, color_.blue, color_.alpha * fade},
                 r * 0.09);
    ctx.restoreGState();
  }
}
