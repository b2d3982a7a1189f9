/*
 * Runs an action once per frame through a repeating NSTimer. The public calls only change the
 * flags; schedule then starts a timer if the link is valid, added, not paused and has none, so the
 * calls may come in different orders. The timer's block holds the link strongly, so a running link
 * lives on until it is paused or invalidated.
 */
#include "platform/ui/CADisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSTimer.h"

namespace {
// One value for every link, read when a timer is made: a running link keeps its old interval until
// it is paused and resumed.
double& screenFrameDuration() {
  static double seconds = 1.0 / 60;
  return seconds;
}
}  // namespace

std::shared_ptr<CADisplayLink> CADisplayLink::displayLinkWithTarget(std::shared_ptr<void> target, Action action) {
  return std::make_shared<CADisplayLink>(std::move(target), std::move(action));
}

CADisplayLink::~CADisplayLink() { unschedule(); }

double CADisplayLink::frameDuration() { return screenFrameDuration(); }
void CADisplayLink::setFrameDuration(double seconds) { screenFrameDuration() = seconds > 0 ? seconds : 1.0 / 60; }

void CADisplayLink::addToMainRunLoop() {
  if (!valid_ || added_) return;
  added_ = true;
  schedule();
}

void CADisplayLink::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (paused) unschedule();
  else schedule();
}

// Final: valid_ is not set back to true, so adding or resuming afterwards starts nothing.
void CADisplayLink::invalidate() {
  valid_ = false;
  unschedule();
  target_.reset();
  action_ = nullptr;
}

void CADisplayLink::schedule() {
  if (!valid_ || !added_ || paused_ || timer_) return;
  // The run loop holds the link while it is scheduled, as the platform's does.
  timer_ = NSTimer::scheduledTimerWithTimeInterval(frameDuration(), true,
                                                   [self = shared_from_this()](NSTimer&) { self->tick(); });
}

void CADisplayLink::unschedule() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CADisplayLink::tick() {
  timestamp_ = Clock::now();
  auto keep = shared_from_this();  // the action may invalidate the link
  if (action_) {
    // Called through a copy, because invalidate clears action_ and would destroy the function
    // while it runs.
    auto action = action_;
    action(*this);
  }
}
