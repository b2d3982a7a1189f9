/*
 * Moves an annotation along lists of coordinates, one animation at a time, in the order they were
 * added. The front of moves_ is the running one: a repeating timer steps it, a one-shot timer
 * makes it end on time, and each step sets the coordinate and heading and tells the observer. When
 * the front ends or is removed, startFront begins the next from wherever the annotation then
 * stands, or stops the timers when none is left. Timers and animations hold the annotation weakly.
 */
#include "platform/kits/mapservice/MapServiceAnimatedAnnotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/NSTimer.h"

namespace {
constexpr double kStep = 1.0 / 60;
constexpr double kRadians = std::numbers::pi / 180;

// The initial bearing from `a` to `b`, degrees clockwise from north in [0, 360).
double bearing(CLLocationCoordinate2D a, CLLocationCoordinate2D b) {
  const double p1 = a.latitude * kRadians, p2 = b.latitude * kRadians, dl = (b.longitude - a.longitude) * kRadians;
  const double y = std::sin(dl) * std::cos(p2), x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
  const double degrees = std::atan2(y, x) / kRadians;
  // atan2 gives -180 to 180. From (0, 0) to (0, -1), due west, it gives -90, which becomes 270.
  return degrees < 0 ? degrees + 360 : degrees;
}
}  // namespace

MapServiceAnnotationMoveAnimation::MapServiceAnnotationMoveAnimation(std::weak_ptr<MapServiceAnimatedAnnotation> annotation,
                                                                     std::vector<CLLocationCoordinate2D> coordinates,
                                                                     double duration, std::string name,
                                                                     Completion completion)
    : annotation_(std::move(annotation)),
      coordinates_(std::move(coordinates)),
      duration_(duration),
      name_(std::move(name)),
      completion_(std::move(completion)) {}

void MapServiceAnnotationMoveAnimation::cancel() {
  if (completed_) return;
  cancelled_ = true;
  // Taken off the list before the callback runs, so the callback finds the next animation already
  // started.
  if (auto a = annotation_.lock()) a->remove(this);
  complete(false);
}

void MapServiceAnnotationMoveAnimation::complete(bool finished) {
  if (completed_) return;
  // Set before the callback, so a cancel called from inside it does nothing and the callback runs
  // once at most.
  completed_ = true;
  if (auto done = std::move(completion_)) done(finished);
}

// Moves at constant speed over the whole path. With legs of 100 and 300 and half the duration
// gone, `along` is 200: the first leg uses up 100, and the position is a third of the way along
// the second. `direction` keeps the caller's value when no leg has any length.
CLLocationCoordinate2D MapServiceAnnotationMoveAnimation::positionAt(double elapsed, double& direction) const {
  std::vector<CLLocationCoordinate2D> points{from_};
  points.insert(points.end(), coordinates_.begin(), coordinates_.end());
  std::vector<double> lengths;
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += lengths.emplace_back(CLLocationDistanceBetween(points[i - 1], points[i]));
  const double fraction = duration_ > 0 ? std::clamp(elapsed / duration_, 0.0, 1.0) : 1;
  // The end returns the last coordinate itself, free of rounding, with the direction of the last
  // leg that has a length. A duration of zero comes straight here.
  if (fraction >= 1 && !coordinates_.empty()) {
    for (size_t i = lengths.size(); i-- > 0;)
      if (lengths[i] > 0) {
        direction = bearing(points[i], points[i + 1]);
        break;
      }
    return coordinates_.back();
  }
  double along = fraction * total;
  for (size_t i = 0; i < lengths.size(); ++i) {
    // A repeated point has no direction, and its zero length would be divided by below.
    if (lengths[i] <= 0) continue;
    direction = bearing(points[i], points[i + 1]);
    if (along <= lengths[i] || i + 1 == lengths.size()) {
      const double t = std::min(1.0, along / lengths[i]);
      return {points[i].latitude + (points[i + 1].latitude - points[i].latitude) * t,
              points[i].longitude + (points[i + 1].longitude - points[i].longitude) * t};
    }
    along -= lengths[i];
  }
  return points.back();
}

MapServiceAnimatedAnnotation::~MapServiceAnimatedAnnotation() {
  if (timer_) timer_->invalidate();
  if (endTimer_) endTimer_->invalidate();
}

std::shared_ptr<MapServiceAnnotationMoveAnimation> MapServiceAnimatedAnnotation::addMoveAnimationWithKeyCoordinates(
    std::vector<CLLocationCoordinate2D> coordinates, double duration, std::string name,
    MapServiceAnnotationMoveAnimation::Completion completeCallback) {
  auto move = std::make_shared<MapServiceAnnotationMoveAnimation>(selfAs<MapServiceAnimatedAnnotation>(),
                                                                  std::move(coordinates), duration, std::move(name),
                                                                  std::move(completeCallback));
  moves_.push_back(move);
  // Later animations wait in the list until startFront reaches them.
  if (moves_.size() == 1) startFront();
  return move;
}

std::vector<std::shared_ptr<MapServiceAnnotationMoveAnimation>> MapServiceAnimatedAnnotation::allMoveAnimations() const {
  return {moves_.begin(), moves_.end()};
}

void MapServiceAnimatedAnnotation::startFront() {
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
  if (moves_.empty()) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    return;
  }
  // Read now rather than when the animation was added, since earlier animations may have moved the
  // annotation since.
  moves_.front()->from_ = coordinate();
  moves_.front()->elapsed_ = 0;
  std::weak_ptr<MapServiceAnimatedAnnotation> weak = selfAs<MapServiceAnimatedAnnotation>();
  // A nanosecond early: the clock's own sums of the advances that reach the duration may
  // round below it.
  endTimer_ = NSTimer::scheduledTimerWithTimeInterval(
      std::max(0.0, moves_.front()->duration_ - 1e-9), false,
      [weak, front = std::weak_ptr<MapServiceAnnotationMoveAnimation>(moves_.front())](NSTimer&) {
        auto self = weak.lock();
        auto move = front.lock();
        // Acts only if the animation it was set for is still in front, so it cannot end a later
        // one early.
        if (self && move && !self->moves_.empty() && self->moves_.front() == move) self->step(true);
      });
  // The repeating timer is kept from one animation to the next.
  if (timer_) return;
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kStep, true, [weak](NSTimer&) {
    if (auto self = weak.lock()) self->step();
  });
}

void MapServiceAnimatedAnnotation::step(bool toEnd) {
  if (moves_.empty()) return startFront();
  auto move = moves_.front();
  move->elapsed_ = toEnd ? move->duration_ : move->elapsed_ + kStep;
  const bool last = move->elapsed_ + 1e-9 >= move->duration_;  // steps add up with rounding
  double direction = heading_;
  setCoordinate(move->positionAt(last ? move->duration_ : move->elapsed_, direction));
  heading_ = movingDirection(direction);
  if (observer_) observer_(*this);
  if (!last) return;
  // The local `move` keeps the animation alive after this. The list is brought up to date before
  // complete, so a callback that adds an animation finds a consistent list.
  moves_.erase(moves_.begin());
  startFront();
  move->complete(true);
}

void MapServiceAnimatedAnnotation::remove(MapServiceAnnotationMoveAnimation* move) {
  // Must be found out before erasing. Removing a waiting animation leaves the running one and its
  // timers alone.
  const bool running = !moves_.empty() && moves_.front().get() == move;
  std::erase_if(moves_, [&](const auto& m) { return m.get() == move; });
  if (running) startFront();
}
