#pragma once
// A point quadtree over marker coordinates, as plain structures and functions: every node
// holds up to `capacity` points itself and, once full, hands later points to its four
// children. Insert, visit and free walk the tree without recursion (parent links), so a
// chain of tens of thousands of nodes at one coordinate costs no stack; a zero-size node
// keeps the end of its chain so inserts at that coordinate go straight there. Not safe for
// concurrent use: the caller serialises building, visiting and freeing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VNAMapMarker;
struct CLLocationCoordinate2D;
struct MapServiceMapRect;

// One point: x is the latitude, y the longitude (degrees); the record holds one reference
// to its marker.
struct VNQuadTreeNodeData {
  double x = 0;
  double y = 0;
  std::shared_ptr<VNAMapMarker> data;
};

// Latitude range (x) and longitude range (y), both ends included.
struct BoundingBox {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
};

struct VNQuadTreeNode {
  VNQuadTreeNode* northWest = nullptr;  // x from the middle to maxX, y from minY to the middle
  VNQuadTreeNode* southWest = nullptr;  // x from minX to the middle, y from minY to the middle
  VNQuadTreeNode* northEast = nullptr;  // x from the middle to maxX, y from the middle to maxY
  VNQuadTreeNode* southEast = nullptr;  // x from minX to the middle, y from the middle to maxY
  BoundingBox box;
  int32_t capacity = 0;
  VNQuadTreeNodeData* points = nullptr;  // `capacity` records
  int32_t count = 0;
  // The node that split into this one; none for a root.
  VNQuadTreeNode* parent = nullptr;
  // On the first zero-size node of a chain: the chain's deepest node.
  VNQuadTreeNode* chainEnd = nullptr;
};

using VNQuadTreeVisitor = std::function<void(const VNQuadTreeNodeData&)>;

VNQuadTreeNode* VNQuadTreeNodeCreate(BoundingBox box, int32_t capacity);
void VNQuadTreeNodeSplit(VNQuadTreeNode* node);
// False when the point lies outside the node's box.
bool VNQuadTreeNodeInsert(VNQuadTreeNode* node, VNQuadTreeNodeData data);
// The points are moved into the tree.
VNQuadTreeNode* VNQuadTreeBuild(VNQuadTreeNodeData* data, int64_t count, BoundingBox box, int32_t capacity);
// Every stored point inside `range`, node by node (own points first, then the children
// south-west, north-west, south-east, north-east).
void VNQuadTreeVisitRange(const VNQuadTreeNode* node, BoundingBox range, const VNQuadTreeVisitor& visitor);
// Frees the node, everything below it and the references its points hold; null is ignored.
void VNQuadTreeNodeFree(VNQuadTreeNode* node);

// The coordinates a rectangle of the flat map covers: (south, west, north, east).
BoundingBox BoundingBoxFromMapRect(const MapServiceMapRect& mapRect);
// One record per marker, written to `data` (room for all of them); the box holding them all.
// The list must not be empty.
BoundingBox VNQuadTreeDataFromMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                      VNQuadTreeNodeData* data);
// The markers' coordinates (latitude, longitude), written to `points` (room for all of them),
// not a number for a missing marker; the box holding them all, as above.
BoundingBox VNQuadTreeCoordinatesFromMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                             CLLocationCoordinate2D* points);
