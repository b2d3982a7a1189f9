#pragma once
// Bounds on distances over boxes of points, with room for rounding, so a caller can tell that
// a whole box of points is surely within a distance of every spot of another box and let it
// join a cluster at once. Distances are CLLocation's. Any thread.
#include "platform/location/CLLocation.h"
#include "plugins/location/VNQuadTree.h"

class VNClusterBounds {
 public:
  // Strictly closer than `distance` metres joins; 0, less or not a number: nothing does.
  explicit VNClusterBounds(double distance);

  // Boxes are latitude (x) by longitude (y), in degrees.
  // At least the largest distance between a point of `a` and a point of `b`, metres; infinity
  // when a box is not a plain one (a latitude beyond a pole, a bound that is not a number).
  static double farthestBetween(const BoundingBox& a, const BoundingBox& b);
  // Whether a distance of at most `farthest` is strictly closer than the distance, whatever
  // the rounding of the exact distance.
  bool surelyJoins(double farthest) const;

 private:
  double distance_;
  bool joins_;
};
