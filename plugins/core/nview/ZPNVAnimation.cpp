/*
 * Runs one transition by putting the views at their start frames and letting UIView animate them
 * to their end frames. The start records both frames before it moves anything, and the end handler
 * and the clearing work from that record. A pop also lays a black subview over the bottom view;
 * the end of a pop out removes it, while after a pop in it stays until clearing. The end callback
 * holds a shared pointer, so the object lives at least until the animation reports its end.
 */
#include "plugins/core/nview/ZPNVAnimation.h"

#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"

namespace {
// The slide-in is shortened by this much; it is a float, as the platform's code has it.
constexpr float kSlideInShortening = 0.08f;
// Opacity of the black view at its darkest: a pop in fades up to it, a pop out fades down from it.
constexpr double kDimmedAlpha = 0.2;

CGRect moved(const CGRect& r, double dx) { return CGRectMake(r.origin.x + dx, r.origin.y, r.size.width, r.size.height); }
}  // namespace

std::shared_ptr<ZPNVAnimation> ZPNVAnimation::beginAnimationView(std::shared_ptr<UIView> topView,
                                                                std::shared_ptr<UIView> bottomView,
                                                                const ZPNVAnimationOptions& options,
                                                                Completion complete) {
  // The hidden and superview flags stay false here. A caller that wants clearAnimation to hide a
  // view again, or to leave it in its superview, must set them on the returned object.
  auto animation = std::make_shared<ZPNVAnimation>();
  animation->setTopView(std::move(topView));
  animation->setBottomView(std::move(bottomView));
  animation->setOptions(std::make_shared<ZPNVAnimationOptions>(options));
  animation->setCompletionBlock(std::move(complete));
  animation->start();
  return animation;
}

void ZPNVAnimation::start() {
  VEXO_DCHECK_MAIN_THREAD();
  // When this returns early, nothing is recorded and the completion is not called.
  if (!bottomView_ || !options_ || cleared_) return;
  auto top = topView_;
  auto bottom = bottomView_;
  int64_t type = options_->type;
  // A pop needs a view to push over; without one it is a slide of the bottom view.
  if (!top && type == ZPNVAnimationOptions::PopIn) type = ZPNVAnimationOptions::SlideInRight;
  if (!top && type == ZPNVAnimationOptions::PopOut) type = ZPNVAnimationOptions::SlideOutRight;

  finallyTPRect_ = top ? top->frame() : CGRectZero;
  finallyBVRect_ = bottom->frame();
  started_ = true;
  const CGRect tp = finallyTPRect_, bv = finallyBVRect_;
  const double duration = options_->duration;
  auto self = selfAs<ZPNVAnimation>();
  // Passes on the adjusted type, not options_->type: a pop without a top view must not reach the
  // branches of finish that use topView_.
  auto done = [self, type](bool) { self->finish(type); };

  switch (type) {
    case ZPNVAnimationOptions::SlideInRight:
      bottom->setFrame(moved(bv, bv.size.width));
      UIView::animateWithDuration(duration - static_cast<double>(kSlideInShortening), 0,
                                  UIViewAnimationOptionCurveEaseOut, [bottom, bv] { bottom->setFrame(bv); }, done);
      break;
    case ZPNVAnimationOptions::SlideOutRight:
      UIView::animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseOut,
                                  [bottom, bv] { bottom->setFrame(moved(bv, bv.size.width)); }, done);
      break;
    case ZPNVAnimationOptions::PopOut: {
      addDimmingView(kDimmedAlpha);
      auto dim = dimmingView_;
      // Starts a quarter width to the left: a view 100 wide at x 0 begins at -25.
      bottom->setFrame(moved(bv, -bv.size.width / 4));
      UIView::animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseOut, [=] {
        bottom->setFrame(bv);
        // The target is the bottom view's right edge, not a shift by the top view's own width:
        // with the bottom at 0 and 100 wide, a top view at x 10 goes to 100, not 110.
        top->setFrame(CGRectMake(CGRectGetMaxX(bv), tp.origin.y, tp.size.width, tp.size.height));
        dim->setAlpha(0);
      }, done);
      break;
    }
    default: {  // pop in
      addDimmingView(0);
      auto dim = dimmingView_;
      top->setFrame(moved(tp, tp.size.width));
      UIView::animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseOut, [=] {
        top->setFrame(tp);
        bottom->setFrame(moved(bv, -bv.size.width / 4));
        dim->setAlpha(kDimmedAlpha);
      }, done);
      break;
    }
  }
}

void ZPNVAnimation::finish(int64_t type) {
  VEXO_DCHECK_MAIN_THREAD();
  if (cleared_) return;
  if (type == ZPNVAnimationOptions::PopIn) {
    topView_->setFrame(finallyTPRect_);
    // The animation ended a quarter width to the left (x -25 for a width of 100); now the bottom
    // view goes a full width away (x -100).
    bottomView_->setFrame(moved(finallyBVRect_, -finallyBVRect_.size.width));
  } else if (type == ZPNVAnimationOptions::PopOut) {
    topView_->setFrame(finallyTPRect_);
    removeDimmingView();  // the bottom view is uncovered again: leave it undimmed
  }
  // Comes last, so the completion sees the settled frames.
  if (completionBlock_) completionBlock_(selfAs<ZPNVAnimation>());
}

void ZPNVAnimation::clearAnimation() {
  // Removing the running animations below reports their end at once: that end must not move
  // the restored views again.
  cleared_ = true;
  if (topView_ && topViewHidden_) topView_->setHidden(true);
  if (bottomView_ && bottomViewHidden_) bottomView_->setHidden(true);
  // Before a start the recorded frames are still zero, and restoring them would collapse the
  // views.
  if (started_) {
    if (topView_) topView_->setFrame(finallyTPRect_);
    if (bottomView_) bottomView_->setFrame(finallyBVRect_);
  }
  if (topView_ && !topViewInSuperview_) topView_->removeFromSuperview();
  if (bottomView_ && !bottomViewInSuperview_) bottomView_->removeFromSuperview();
  removeDimmingView();
  if (topView_) topView_->layer()->removeAllAnimations();
  if (bottomView_) bottomView_->layer()->removeAllAnimations();
  topView_.reset();
  bottomView_.reset();
  options_.reset();
  completionBlock_ = nullptr;
}

void ZPNVAnimation::addDimmingView(double alpha) {
  removeDimmingView();
  // Takes only the size from the bounds: a subview's frame is in its parent's coordinates, so the
  // origin is 0,0 and the dimming moves along with the bottom view.
  const CGRect bounds = bottomView_->bounds();
  dimmingView_ = std::make_shared<UIView>(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
  dimmingView_->setBackgroundColor(UIColor::blackColor());
  dimmingView_->setAlpha(alpha);
  bottomView_->addSubview(dimmingView_);
}

void ZPNVAnimation::removeDimmingView() {
  if (!dimmingView_) return;
  // Its fade may still run; it must not outlive the view it animates.
  dimmingView_->layer()->removeAllAnimations();
  dimmingView_->removeFromSuperview();
  dimmingView_.reset();
}
