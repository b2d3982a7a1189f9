#pragma once
// Finds, among moving cluster centres, the first (lowest index) closer than a distance to a
// point, as a scan of every centre in index order would, but looking only at the centres in
// the cells around the point. Rows are at least the distance high in latitude; each row's
// columns are at least as wide in longitude as the distance can span at the row's and its
// neighbours' highest latitude, so they widen towards the poles and a row near a pole is one
// cell. Distances are CLLocation's. It also answers, with bounds that leave room for rounding,
// whether a whole box of points is surely within the distance of one spot or surely out of
// reach of the earlier centres, so a caller can let such a box join a cluster at once.
// One owner; any one thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/location/CLLocation.h"
#include "plugins/location/VNQuadTree.h"

class VNClusterGrid {
 public:
  // Strictly closer than `distance` metres joins; 0, less or not a number: nothing does.
  explicit VNClusterGrid(double distance);

  // The lowest index of `centres` (kept by the caller, index = creation order) whose centre
  // lies strictly closer than the distance to `point`; -1 for none.
  int64_t firstWithin(CLLocationCoordinate2D point, const std::vector<CLLocationCoordinate2D>& centres) const;
  // Centre `index` appears at `centre`, or moves there from `from`.
  void add(int32_t index, CLLocationCoordinate2D centre);
  void move(int32_t index, CLLocationCoordinate2D from, CLLocationCoordinate2D to);

  // Boxes are latitude (x) by longitude (y), in degrees.
  // At least the largest distance between two points of the box, metres; infinity when the box
  // is not a plain one (a latitude beyond a pole, a bound that is not a number).
  static double farthestWithin(const BoundingBox& box);
  // At least the largest distance between a point of `a` and a point of `b`, metres; infinity
  // as above.
  static double farthestBetween(const BoundingBox& a, const BoundingBox& b);
  // At most the smallest distance from `point` to a point of the box; 0 when unknown.
  static double nearestTo(CLLocationCoordinate2D point, const BoundingBox& box);
  // Whether a distance of at most `farthest` is strictly closer than the distance, and one of
  // at least `nearest` is not, whatever the rounding of the exact distance.
  bool surelyJoins(double farthest) const;
  bool surelyApart(double nearest) const;
  // Whether no centre with an index below `limit` is within the distance of any point of the
  // box. False also when the box is too large to tell cheaply (more than a few cells).
  bool noneNearBefore(int64_t limit, const BoundingBox& box, const std::vector<CLLocationCoordinate2D>& centres) const;

 private:
  struct Row {
    int64_t columns = 1;
    double columnWidth = 0;  // radians of longitude
  };
  int64_t rowOf(double latitude) const;
  const Row& row(int64_t index) const;
  int64_t columnOf(const Row& row, double longitude) const;
  static uint64_t key(int64_t row, int64_t column);

  double distance_;
  bool joins_;
  double rowHeight_;  // radians of latitude; 0: one row
  mutable std::unordered_map<int64_t, Row> rows_;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
  mutable std::vector<int32_t> candidates_;  // reused by every look
};
