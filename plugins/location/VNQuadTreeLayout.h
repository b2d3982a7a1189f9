#pragma once
// The shape that inserting points one by one in list order gives a quadtree, worked out level
// by level without making nodes: a node keeps the first `capacity` points that reach it and
// the rest go on, in list order, to the first child (south-west, north-west, south-east,
// north-east) whose closed box holds them. Each level is one pass over contiguous lists
// instead of a walk from the root per point. The caller gets the non-empty nodes in visit
// order (a node, then its children's subtrees in that order) and makes of them what it
// needs: the plain tree, or a flat index. Plain functions; any thread.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/location/CLLocation.h"
#include "plugins/location/VNQuadTree.h"

struct VNQuadTreeLaidNode {
  int64_t parent = -1;     // the parent's place in visit order; -1 for the root
  int way = 0;             // which child of the parent: 0 south-west ... 3 north-east
  BoundingBox box;         // the node's region
  const uint32_t* points;  // its own points: places in the caller's list, in insertion order
  uint32_t count = 0;
  uint32_t subtree = 0;  // points in the node and below
  bool splits = false;   // whether it has (four) children
};
using VNQuadTreeLayoutVisitor = std::function<void(const VNQuadTreeLaidNode&)>;

// The children's boxes of a node with this box, south-west, north-west, south-east, north-east.
std::array<BoundingBox, 4> VNQuadTreeChildBoxes(const BoundingBox& box);
// Lays out the points (latitude x, longitude y) inside `box`; points outside it take no place.
void VNQuadTreeLayOut(const CLLocationCoordinate2D* points, uint32_t count, BoundingBox box, int32_t capacity,
                      const VNQuadTreeLayoutVisitor& visitor);
