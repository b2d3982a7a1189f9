#pragma once
// The kit's point annotation that it can move: through key coordinates over a duration, at
// an even speed along the way, in steps of 1/60 s on the hand-driven clock. Moves queue and
// run one after another; each completes once, finished or cancelled (where it stopped). While
// it moves the annotation is asked for the heading to show, given the direction of travel,
// and the map view showing it moves its view and turns the whole view to that heading.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/mapservice/MapServicePointAnnotation.h"

class MapServiceAnimatedAnnotation;
class NSTimer;

class MapServiceAnnotationMoveAnimation {
 public:
  using Completion = std::function<void(bool isFinished)>;
  MapServiceAnnotationMoveAnimation(std::weak_ptr<MapServiceAnimatedAnnotation> annotation,
                                    std::vector<CLLocationCoordinate2D> coordinates, double duration, std::string name,
                                    Completion completion);

  const std::string& name() const { return name_; }
  double duration() const { return duration_; }
  const std::vector<CLLocationCoordinate2D>& coordinates() const { return coordinates_; }
  bool isCancelled() const { return cancelled_; }
  // Completes with isFinished false; the annotation stays where the move left it.
  void cancel();

 private:
  friend class MapServiceAnimatedAnnotation;
  // Where the move is after `elapsed` seconds from `from`, and the direction of travel there.
  CLLocationCoordinate2D positionAt(double elapsed, double& direction) const;
  void complete(bool finished);

  std::weak_ptr<MapServiceAnimatedAnnotation> annotation_;
  std::vector<CLLocationCoordinate2D> coordinates_;
  double duration_;
  std::string name_;
  Completion completion_;
  bool cancelled_ = false;
  bool completed_ = false;
  // Set as the move starts.
  CLLocationCoordinate2D from_;
  double elapsed_ = 0;
};

class MapServiceAnimatedAnnotation : public MapServicePointAnnotation {
 public:
  ~MapServiceAnimatedAnnotation() override;
  // addMoveAnimationWithKeyCoordinates:count:withDuration:withName:completeCallback:
  std::shared_ptr<MapServiceAnnotationMoveAnimation> addMoveAnimationWithKeyCoordinates(
      std::vector<CLLocationCoordinate2D> coordinates, double duration, std::string name,
      MapServiceAnnotationMoveAnimation::Completion completeCallback);
  // The moves not yet completed, the running one first.
  std::vector<std::shared_ptr<MapServiceAnnotationMoveAnimation>> allMoveAnimations() const;
  bool isMoving() const { return !moves_.empty(); }

  // The heading to show while moving (degrees clockwise from north), given the direction of
  // travel; the kit's own answer is that direction.
  virtual double movingDirection(double travelDirection) { return travelDirection; }
  // The last heading answered; 0 before any move.
  double movingHeading() const { return heading_; }

  // Told after every step of a move; the map view showing the annotation sets it.
  using StepObserver = std::function<void(MapServiceAnimatedAnnotation&)>;
  void setStepObserver(StepObserver observer) { observer_ = std::move(observer); }

 private:
  friend class MapServiceAnnotationMoveAnimation;
  void step(bool toEnd = false);
  void startFront();
  void remove(MapServiceAnnotationMoveAnimation* move);

  // A vector, not a deque: markers are made by the million and most never move.
  std::vector<std::shared_ptr<MapServiceAnnotationMoveAnimation>> moves_;
  std::shared_ptr<NSTimer> timer_;
  // Ends the front move at its duration, whatever the sum of the steps' intervals came to.
  std::shared_ptr<NSTimer> endTimer_;
  double heading_ = 0;
  StepObserver observer_;
};
