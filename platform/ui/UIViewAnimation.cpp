/*
 * Turns changes made inside animation blocks into timed interpolation without a per-frame tick. A
 * stack of contexts holds the open blocks: begin pushes one, record adds an entry to the running
 * list for the innermost block, and commit pops it and schedules one timer at the block's end.
 * That timer erases the block's entries and then runs its completion. In between, present computes
 * a value on demand from the scheduler's clock. A shared Group ties a block's entries, timer and
 * completion together.
 */
#include "platform/ui/UIViewAnimation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIView.h"

namespace {
struct Group {
  std::function<void(bool)> completion;
  uint64_t timer = 0;
  // Drops to false once removeAll takes one of the block's entries, even if others play on; the
  // completion is told so at the end.
  bool finished = true;
};

struct Running {
  std::weak_ptr<UIView> view;
  // Compared by address to find entries; not dereferenced in this file.
  const CALayer* layer = nullptr;
  UIViewAnimation::Property property;
  UIViewAnimation::Value from, to;
  double begin = 0, duration = 0;
  int64_t curve = 0;
  double springDamping = 0;
  std::shared_ptr<Group> group;
};

struct Context {
  UIViewAnimation::Timing timing;
  double begin = 0;             // when the block's animations start (after the delay)
  // The defaults span the whole block, so a change made outside a keyframe slice gets the full
  // duration.
  double sliceStart = 0, sliceDuration = 1;  // keyframe slice, relative
  bool disabled = false;
  std::shared_ptr<Group> group;
  int recorded = 0;
};

// Main thread only.
std::vector<Context> contexts;
// Holds at most one entry per layer and property, because record erases the older one; present
// relies on this and stops at its first match.
std::vector<Running> running;

double now() { return TaskScheduler::shared().now(); }

double ease(int64_t curve, double t) {
  switch (curve) {
    case 1: return t * t;                                                 // ease in
    case 2: return 1 - (1 - t) * (1 - t);                                 // ease out
    case 3: return t;                                                     // linear
    default: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;  // ease in-out
  }
}

// Damped oscillation from 0 towards 1, which can pass 1 when damping is below 1. The clamp keeps
// the square root real, and the critically damped branch avoids dividing by a wd of 0.
double spring(double damping, double t) {
  if (t >= 1) return 1;
  const double zeta = std::clamp(damping, 0.05, 1.0), omega = 12;
  if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
  const double wd = omega * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}

void finishGroup(const std::shared_ptr<Group>& group, bool finished) {
  if (!group->completion) return;
  // Moved out before the call, so a completion that gets back here through removeAll can't run
  // twice.
  auto completion = std::move(group->completion);
  group->completion = nullptr;
  completion(finished);
}

const char* keyOf(UIViewAnimation::Property p) {
  switch (p) {
    case UIViewAnimation::Property::Position: return "position";
    case UIViewAnimation::Property::Bounds: return "bounds";
    case UIViewAnimation::Property::Opacity: return "opacity";
    case UIViewAnimation::Property::Transform: return "transform";
    case UIViewAnimation::Property::BackgroundColor: return "backgroundColor";
  }
  return "";
}
}  // namespace

void UIViewAnimation::begin(const Timing& timing) {
  VEXO_DCHECK_MAIN_THREAD();
  Context c;
  c.timing = timing;
  c.begin = now() + std::max(0.0, timing.delay);
  c.group = std::make_shared<Group>();
  // A block opened inside withoutAnimation stays unanimated too.
  if (!contexts.empty() && contexts.back().disabled) c.disabled = true;
  contexts.push_back(std::move(c));
}

void UIViewAnimation::commit(std::function<void(bool)> completion) {
  VEXO_DCHECK_MAIN_THREAD();
  if (contexts.empty()) return;
  Context c = std::move(contexts.back());
  contexts.pop_back();
  c.group->completion = std::move(completion);
  // With a recorded change, delay 0.3 and duration 0.2 end the block 0.5 after begin. A block that
  // recorded nothing ends now, whatever its delay, unless it is timedEvenIfEmpty.
  const double end = c.recorded || c.timing.timedEvenIfEmpty ? c.begin + std::max(0.0, c.timing.duration) : now();
  auto group = c.group;
  // The group stays alive through its running animations and the timer below.
  c.group->timer = TaskScheduler::shared().scheduleAt(end, [group] {
    // Entries go first, so the completion sees model values and can start new animations that this
    // erase doesn't touch.
    running.erase(std::remove_if(running.begin(), running.end(), [&](const Running& r) { return r.group == group; }),
                  running.end());
    finishGroup(group, group->finished);
  });
}

void UIViewAnimation::keyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes) {
  if (contexts.empty()) {
    if (changes) changes();
    return;
  }
  auto& c = contexts.back();
  auto saved = std::make_pair(c.sliceStart, c.sliceDuration);
  c.sliceStart = std::clamp(relativeStart, 0.0, 1.0);
  // A start of 0.75 with a duration of 0.5 is cut to 0.25, so a slice can't outlast its block.
  c.sliceDuration = std::clamp(relativeDuration, 0.0, 1.0 - c.sliceStart);
  if (changes) changes();
  // Looked up again instead of using c: blocks opened by changes may have grown the vector and
  // moved its elements.
  contexts.back().sliceStart = saved.first;
  contexts.back().sliceDuration = saved.second;
}

void UIViewAnimation::withoutAnimation(const std::function<void()>& changes) {
  Context c;
  c.disabled = true;
  c.group = std::make_shared<Group>();
  contexts.push_back(std::move(c));
  if (changes) changes();
  contexts.pop_back();
}

bool UIViewAnimation::isRecording() { return !contexts.empty() && !contexts.back().disabled; }

void UIViewAnimation::record(UIView& view, Property property, const Value& from, const Value& to) {
  // An unchanged value is not recorded, so it neither counts as a change nor displaces a running
  // animation.
  if (!isRecording() || from == to || view.weak_from_this().expired()) return;
  auto& c = contexts.back();
  Running r;
  r.view = view.weakAs<UIView>();
  r.layer = view.layer().get();
  r.property = property;
  r.from = from;
  r.to = to;
  // In a 1 s block, a slice of start 0.5 and duration 0.5 begins half a second in and lasts half a
  // second.
  r.begin = c.begin + c.sliceStart * c.timing.duration;
  r.duration = c.sliceDuration * c.timing.duration;
  r.curve = (c.timing.options >> 16) & 0xf;
  r.springDamping = c.timing.springDamping;
  r.group = c.group;
  // A newer animation of the same property takes over from where it is now.
  running.erase(std::remove_if(running.begin(), running.end(),
                               [&](const Running& o) { return o.layer == r.layer && o.property == property; }),
                running.end());
  running.push_back(std::move(r));
  ++c.recorded;
}

UIViewAnimation::Value UIViewAnimation::present(const UIView& view, Property property, const Value& model) {
  const double t = now();
  for (const auto& r : running) {
    if (r.layer != view.layer().get() || r.property != property) continue;
    // The timer may not have erased the entry yet; an ended animation already yields the exact
    // model value.
    if (t >= r.begin + r.duration) return model;
    // Before begin the factor is 0, which shows the start value through the delay.
    double f = t <= r.begin || r.duration <= 0 ? 0 : (t - r.begin) / r.duration;
    f = r.springDamping > 0 ? spring(r.springDamping, f) : ease(r.curve, f);
    Value out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = r.from[i] + (r.to[i] - r.from[i]) * f;
    return out;
  }
  return model;
}

void UIViewAnimation::removeAll(const CALayer* layer) {
  std::vector<std::shared_ptr<Group>> touched;
  for (auto it = running.begin(); it != running.end();) {
    if (it->layer == layer) {
      touched.push_back(it->group);
      it = running.erase(it);
    } else {
      ++it;
    }
  }
  // A block may have animated other layers as well. While such entries remain, its timer stays and
  // later reports false; otherwise the timer is cancelled and the completion runs here. A group
  // listed twice is harmless, since finishGroup has emptied its completion.
  for (auto& g : touched) {
    g->finished = false;
    bool stillRunning = std::any_of(running.begin(), running.end(), [&](const Running& r) { return r.group == g; });
    if (!stillRunning) {
      TaskScheduler::shared().cancel(g->timer);
      finishGroup(g, false);
    }
  }
}

std::vector<std::string> UIViewAnimation::keys(const CALayer* layer) {
  std::vector<std::string> out;
  for (const auto& r : running)
    if (r.layer == layer) out.push_back(keyOf(r.property));
  return out;
}

void UIViewAnimation::TEST_reset() {
  contexts.clear();
  running.clear();
}
