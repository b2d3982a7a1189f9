#pragma once
// The points of a built quadtree laid out flat in the tree's visit order (a node's own points,
// then its children south-west, north-west, south-east, north-east), with one record per
// non-empty node in the same order: the box its subtree's points fill, their run in the flat
// list and where the next subtree starts. A range visit over it meets the points in the order
// VNQuadTreeVisitRange does, and a node wholly inside the range hands over its run at once,
// with the exact sum of its coordinates (VNCoordinateSum). Made once per build, read-only
// afterwards; not safe for concurrent use beside a build (the tree's caller serialises it).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/location/CLLocation.h"
#include "plugins/location/VNCoordinateSum.h"
#include "plugins/location/VNQuadTree.h"

class VNAMapMarker;

class VNQuadTreeIndex {
 public:
  using MarkerList = std::vector<std::shared_ptr<VNAMapMarker>>;

  struct Node {
    BoundingBox box;           // the subtree's points, tight
    double farthest = 0;       // VNClusterBounds::farthestWithin(box)
    double cosLatitude = 0;    // at most the cosine of every latitude in the box (0 past a pole)
    uint32_t begin = 0;        // the node's own points are [begin, own)
    uint32_t own = 0;
    uint32_t end = 0;          // the subtree's points are [begin, end)
    uint32_t next = 0;         // the node after this subtree; its first child is the next one
  };

  // Empty for no tree; `points`, about how many the tree holds, sizes the lists up front. The
  // records' marker references move into markers(): the index holds them for the tree.
  VNQuadTreeIndex(VNQuadTreeNode* root, size_t points);

  const std::vector<Node>& nodes() const { return nodes_; }
  // The records' coordinates (latitude x, longitude y) and markers, in visit order.
  const std::vector<CLLocationCoordinate2D>& coordinates() const { return coordinates_; }
  const std::shared_ptr<const MarkerList>& markers() const { return markers_; }

  // Coordinates in the fixed point of exponent(): a point's, and per node its subtree's sum.
  struct Sum {
    VNCoordinateSum::Fixed latitude = 0;
    VNCoordinateSum::Fixed longitude = 0;
  };
  int exponent() const { return exponent_; }
  Sum fixed(uint32_t point) const {
    const CLLocationCoordinate2D& c = coordinates_[point];
    return {VNCoordinateSum::fixed(c.latitude, exponent_), VNCoordinateSum::fixed(c.longitude, exponent_)};
  }
  const std::vector<Sum>& sums() const { return sums_; }

 private:
  std::vector<Node> nodes_;
  std::vector<CLLocationCoordinate2D> coordinates_;
  std::shared_ptr<const MarkerList> markers_;
  int exponent_ = 0;
  std::vector<Sum> sums_;
};
