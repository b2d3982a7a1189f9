/*
 * Stacks the app's windows as subviews of one content view and animates them in and out. The order
 * of the subviews is the order on screen, so display lookups walk the content view, while lookups
 * by id or name ask the app for its windows. Animated shows, hides and closes go through one
 * routine, and their completions finish the work, holding window and app weakly since either may
 * go meanwhile. A closing window is marked at the start and handed to the app for closing only at
 * the end, so getFrameByID can still find it in between.
 */
#include "platform/core/engine/QLRCoreAppWindow.h"

#include <algorithm>

#include "platform/core/engine/QLRCoreAnimation.h"
#include "platform/core/engine/QLRCoreAnimationDelegate.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

namespace {
// Types are matched by substring, so one word covers both directions, as in "slide-in-right" and
// "slide-out-right". A type may name both effects, or neither.
bool slides(const std::string& anitype) { return anitype.find("slide") != std::string::npos; }
bool fades(const std::string& anitype) { return anitype.find("fade") != std::string::npos; }
}  // namespace

QLRCoreAppWindow::QLRCoreAppWindow(std::weak_ptr<QLRCoreApp> app) : app_(std::move(app)) {}

// The view is made on first use, and each call tries again to attach it while it has no superview,
// so it may be asked for before the engine has a container.
std::shared_ptr<UIView> QLRCoreAppWindow::contentView() {
  if (!contentView_) contentView_ = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
  // On screen in the engine's container once there is one, so windows and native views show
  // and take touches.
  if (!contentView_->superview())
    if (auto core = QLRCore::Instance())
      if (auto container = core->containerView()) container->addSubview(contentView_);
  return contentView_;
}

// The list is a copy, so a caller may open or close windows while looping over it; it is empty
// once the app is gone.
std::vector<std::shared_ptr<QLRCoreAppFrame>> QLRCoreAppWindow::allFrames() const {
  auto app = app_.lock();
  return app ? app->frames() : std::vector<std::shared_ptr<QLRCoreAppFrame>>{};
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreAppWindow::getFrameByID(const std::string& frameID) const {
  auto app = app_.lock();
  return app ? app->frameWithId(frameID) : nullptr;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreAppWindow::getFrameByIDWithOutClosing(const std::string& frameID) const {
  return isClosing(frameID) ? nullptr : getFrameByID(frameID);
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreAppWindow::getFrameByName(const std::optional<std::string>& name) const {
  // A window without a name would compare equal to a missing name, so the search must not start
  // without one.
  if (!name) return nullptr;
  for (const auto& frame : allFrames())
    if (frame->viewName() == name) return frame;
  return nullptr;
}

// Walks the subviews rather than the app's windows, which gives the order from bottom to top.
// Subviews that belong to no window, such as native views, match nothing and drop out.
std::vector<std::shared_ptr<QLRCoreAppFrame>> QLRCoreAppWindow::getDisplayFrames() const {
  std::vector<std::shared_ptr<QLRCoreAppFrame>> shown;
  if (!contentView_) return shown;
  const auto frames = allFrames();
  for (const auto& view : contentView_->subviews()) {
    if (view->isHidden()) continue;
    for (const auto& frame : frames)
      if (frame->view() == view) shown.push_back(frame);
  }
  return shown;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreAppWindow::getTopWebview() const {
  auto shown = getDisplayFrames();
  return shown.empty() ? nullptr : shown.back();
}

nlohmann::json QLRCoreAppWindow::getOpendFrameAllInfo(const std::string& frameID) const {
  auto opened = nlohmann::json::array();
  for (const auto& frame : allFrames()) {
    if (frame->opener() != frameID) continue;
    // A window without a name keeps the null id, so both keys are there for every window listed.
    nlohmann::json info = {{"uuid", frame->frameID()}, {"id", nullptr}};
    if (frame->viewName()) info["id"] = *frame->viewName();
    opened.push_back(std::move(info));
  }
  return opened;
}

// With bounds 200 wide, the place away from the screen starts at x 200: a slide in runs from 200
// to 0, a slide out ends at 200.
void QLRCoreAppWindow::animate(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& op,
                               const std::string& anitype, double duration, bool in,
                               std::function<void(bool)> completion) {
  transitions_.push_back({{"op", op}, {"window", frame->frameID()}, {"type", anitype}, {"duration", duration}});
  auto view = frame->view();
  const CGRect bounds = contentView()->bounds();
  // A negative duration counts as 0 here, though the record above keeps the value as it was given.
  const double seconds = duration > 0 ? duration : 0;
  CGRect rest = bounds, away = bounds;
  away.origin.x += bounds.size.width;
  // The starting pose is set outside the animation block, so it applies at once and clears what an
  // earlier exit left behind. An exit starts from wherever the view stands.
  if (in) {
    view->setFrame(slides(anitype) ? away : rest);
    view->setAlpha(fades(anitype) ? 0 : 1);
  }
  UIView::animateWithDuration(
      seconds,
      [=] {
        // A fade without a slide stays in place and only turns transparent; an exit of neither
        // kind changes nothing until its completion runs.
        view->setFrame(in || !slides(anitype) ? rest : away);
        view->setAlpha(in || !fades(anitype) ? 1 : 0);
      },
      std::move(completion));
}

void QLRCoreAppWindow::showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype,
                                 double duration, const std::shared_ptr<QLRCoreAppFrame>& assign,
                                 const std::shared_ptr<QLRCoreAppFrame>& behind,
                                 const std::shared_ptr<QLRCoreAnimationDelegate>& delegate,
                                 const std::string& context) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!frame) return;
  auto content = contentView();
  auto view = frame->view();
  // Taken out first, so a window already on screen gets its new place in the stack. When both
  // neighbours are given, `behind` decides; one that is not in the content view is ignored.
  view->removeFromSuperview();
  view->setHidden(false);
  if (behind && behind != frame && behind->view()->superview() == content)
    content->insertSubviewBelow(view, behind->view());
  else if (assign && assign != frame && assign->view()->superview() == content)
    content->insertSubviewAbove(view, assign->view());
  else
    content->addSubview(view);
  frame->loadIfPending();
  // Each show has its own number, so two running shows with the same window or delegate keep
  // separate entries. The entry is made before the animation starts, so the completion finds it
  // however early it runs.
  const uint64_t show = ++nextShow_;
  if (delegate) {
    QLRCoreAnimation::Instance().trackDelegate(delegate);
    pendingShows_[show] = delegate;
  }
  std::weak_ptr<QLRCoreAppFrame> weakFrame = frame;
  animate(frame, "show", anitype, duration, true, [weakApp = app_, show, weakFrame, context](bool finished) {
    auto app = weakApp.lock();
    if (!app) return;
    // A window closed during its animation is not told that it was shown.
    if (auto shown = weakFrame.lock(); shown && !shown->isClosed()) shown->didShowFrame();
    auto& pending = app->appWindow().pendingShows_;
    auto entry = pending.find(show);
    // No entry means the show had no delegate, or removeShowDelegate has since withdrawn it.
    if (entry == pending.end()) return;
    auto target = QLRCoreAnimation::Instance().trackedDelegate(entry->second);
    // Erased before the delegate is called, so a delegate that starts or withdraws shows from its
    // callback meets a map without this one.
    pending.erase(entry);
    auto shown = weakFrame.lock();
    if (target && shown) target->animationDidEnd(shown, finished, context);
  });
}

void QLRCoreAppWindow::showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!frame) return;
  auto view = frame->view();
  view->removeFromSuperview();
  // Frame and alpha are set outright, since an earlier exit may have left the view beside the
  // screen or transparent.
  view->setFrame(contentView()->bounds());
  view->setAlpha(1);
  contentView()->addSubview(view);
  frame->loadIfPending();
  frame->didShowFrame();
}

bool QLRCoreAppWindow::delayShowFrame(const std::shared_ptr<QLRCoreAppFrame>&) { return false; }

void QLRCoreAppWindow::hideFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype,
                                 double duration) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!frame) return;
  std::weak_ptr<QLRCoreAppFrame> weakFrame = frame;
  animate(frame, "hide", anitype, duration, false, [weakFrame](bool) {
    if (auto hidden = weakFrame.lock()) {
      // Hidden only now, as hiding at the start would leave nothing to see of the animation.
      hidden->view()->setHidden(true);
      if (!hidden->isClosed()) hidden->didHideFrame();
    }
  });
}

void QLRCoreAppWindow::closeFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype,
                                  double duration) {
  VEXO_DCHECK_MAIN_THREAD();
  // A second close during the animation is ignored, so the app is asked to close the window once.
  if (!frame || isClosing(frame->frameID())) return;
  closing_.insert(frame->frameID());
  std::weak_ptr<QLRCoreAppFrame> weakFrame = frame;
  // The id is copied because the app needs it even if the window object is gone by then.
  animate(frame, "close", anitype, duration, false, [weakApp = app_, weakFrame, id = frame->frameID()](bool) {
    if (auto closed = weakFrame.lock()) closed->view()->removeFromSuperview();
    auto app = weakApp.lock();
    if (!app) return;
    // The mark goes first, so a later window under the same id is not taken for a closing one.
    app->appWindow().closing_.erase(id);
    app->closeFrame(id);
  });
}

void QLRCoreAppWindow::removeFrameFromParent(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // Only the view leaves the screen; the app still has the window, and lookups by id find it.
  if (frame) frame->view()->removeFromSuperview();
}

void QLRCoreAppWindow::setFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, bool visiable) {
  if (frame) frame->view()->setHidden(!visiable);
}

// The pointer is only compared, not followed. Entries whose delegate has already gone are cleared
// in the same pass.
void QLRCoreAppWindow::removeShowDelegate(const QLRCoreAnimationDelegate* delegate) {
  std::erase_if(pendingShows_, [delegate](const auto& entry) {
    auto held = entry.second.lock();
    return !held || held.get() == delegate;
  });
}
