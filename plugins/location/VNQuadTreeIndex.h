#pragma once
// The points of a quadtree laid out flat in the tree's visit order (a node's own points, then
// its children south-west, north-west, south-east, north-east), made straight from the
// markers (VNQuadTreeLayOut) without the tree's nodes, with one record per non-empty node in
// the same order: the box its subtree's points fill, their run in the flat list and where the
// next subtree starts. A small subtree is one record whose run holds all its points. A range
// visit over it meets the points in the order VNQuadTreeVisitRange does, and a record wholly
// inside the range hands over its run at once, with the exact sum of its coordinates
// (VNCoordinateSum). Read-only once made; one thread at a time (the tree's caller serialises it).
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
    double cosLatitude = 0;    // at most the cosine of every latitude in the box (0 past a pole)
    uint32_t begin = 0;        // the record's own points are [begin, own)
    uint32_t own = 0;          // `end` for a small subtree held whole
    uint32_t end = 0;          // the subtree's points are [begin, end)
    uint32_t next = 0;         // the node after this subtree; its first child is the next one
  };

  // The tree of the markers with `capacity` points per node: the box that holds them all, and
  // a missing marker takes no place. markers() holds one reference to each marker it keeps.
  VNQuadTreeIndex(const MarkerList& markers, int32_t capacity);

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
