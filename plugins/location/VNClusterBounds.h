#pragma once
// Bounds on distances over boxes of points, with room for rounding, so a caller can tell that
// a whole box of points is surely within a distance of every spot of another box and let it
// join a cluster at once. Distances are CLLocation's (the haversine form). Any thread.
#include "platform/location/CLLocation.h"
#include "plugins/location/VNQuadTree.h"

class VNClusterBounds {
 public:
  // Strictly closer than `distance` metres joins; 0, less or not a number: nothing does.
  explicit VNClusterBounds(double distance);

  // Boxes are latitude (x) by longitude (y), in degrees.
  // At least the haversine term sin²(d / 2R) of every distance d between a point of `a` and a
  // point of `b`; infinity when a box is not a plain one (a latitude beyond a pole, a bound
  // that is not a number). Taken from the angles themselves (y² ≥ sin² y): no sine to take,
  // and looser only by a relative y²/3, a millionth for a few kilometres.
  static double farthestTermBetween(const BoundingBox& a, const BoundingBox& b);
  // The same bound as metres.
  static double farthestBetween(const BoundingBox& a, const BoundingBox& b);
  // Whether a haversine term of at most `term` is a distance strictly closer than the
  // distance, whatever the rounding of the exact distance.
  bool surelyJoins(double term) const { return term < joinBelow_; }

 private:
  double joinBelow_;  // -1 where nothing joins
};
