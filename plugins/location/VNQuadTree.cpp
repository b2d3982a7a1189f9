#include "plugins/location/VNQuadTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/location/MKGeometry.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNQuadTreeLayout.h"

namespace {
bool contains(const BoundingBox& box, double x, double y) {
  return box.minX <= x && x <= box.maxX && box.minY <= y && y <= box.maxY;
}

bool intersects(const BoundingBox& a, const BoundingBox& b) {
  return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}

bool isPoint(const BoundingBox& box) { return box.minX == box.maxX && box.minY == box.maxY; }

// The children in the order points are offered to them and visited.
std::array<VNQuadTreeNode*, 4> children(const VNQuadTreeNode* node) {
  return {node->southWest, node->northWest, node->southEast, node->northEast};
}

void append(VNQuadTreeNode* node, VNQuadTreeNodeData&& data) { node->points[node->count++] = std::move(data); }

// The first child after `child` (or the first of all when `child` is null) whose box meets
// the range.
const VNQuadTreeNode* nextChildMeeting(const VNQuadTreeNode* parent, const VNQuadTreeNode* child,
                                       const BoundingBox& range) {
  const auto all = children(parent);
  size_t first = 0;
  for (size_t k = 0; child && k < all.size(); ++k)
    if (all[k] == child) first = k + 1;
  for (size_t i = first; i < all.size(); ++i)
    if (intersects(all[i]->box, range)) return all[i];
  return nullptr;
}
}  // namespace

// A node and its points are one block: a million markers make some 400,000 nodes.
VNQuadTreeNode* VNQuadTreeNodeCreate(BoundingBox box, int32_t capacity) {
  static_assert(sizeof(VNQuadTreeNode) % alignof(VNQuadTreeNodeData) == 0);
  const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  void* block = ::operator new(sizeof(VNQuadTreeNode) + room * sizeof(VNQuadTreeNodeData));
  auto* node = new (block) VNQuadTreeNode;
  node->box = box;
  node->capacity = capacity;
  node->points = reinterpret_cast<VNQuadTreeNodeData*>(node + 1);
  std::uninitialized_default_construct_n(node->points, room);
  return node;
}

namespace {
void freeNode(VNQuadTreeNode* node) {
  std::destroy_n(node->points, node->capacity > 0 ? node->capacity : 0);
  node->~VNQuadTreeNode();
  ::operator delete(node);
}
}  // namespace

void VNQuadTreeNodeSplit(VNQuadTreeNode* node) {
  const auto boxes = VNQuadTreeChildBoxes(node->box);
  node->southWest = VNQuadTreeNodeCreate(boxes[0], node->capacity);
  node->northWest = VNQuadTreeNodeCreate(boxes[1], node->capacity);
  node->southEast = VNQuadTreeNodeCreate(boxes[2], node->capacity);
  node->northEast = VNQuadTreeNodeCreate(boxes[3], node->capacity);
  for (auto* child : children(node)) child->parent = node;
}

namespace {
// Stores the point at or below `node`, whose box holds it; the node that took it, or none.
VNQuadTreeNode* insertBelow(VNQuadTreeNode* node, VNQuadTreeNodeData&& data) {
  for (;;) {
    if (isPoint(node->box)) {
      // Every node below is the same point: go to the chain's end, one node deeper once full.
      VNQuadTreeNode* head = node;
      if (head->chainEnd) node = head->chainEnd;
      if (node->count == node->capacity) {
        if (!node->southWest) VNQuadTreeNodeSplit(node);
        node = node->southWest;
      }
      head->chainEnd = node;
      append(node, std::move(data));
      return node;
    }
    if (node->count < node->capacity) {
      append(node, std::move(data));
      return node;
    }
    if (!node->southWest) VNQuadTreeNodeSplit(node);
    VNQuadTreeNode* next = nullptr;
    for (auto* child : children(node))
      if (contains(child->box, data.x, data.y)) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    node = next;
  }
}

}  // namespace

bool VNQuadTreeNodeInsert(VNQuadTreeNode* node, VNQuadTreeNodeData data) {
  if (!node || node->capacity <= 0 || !contains(node->box, data.x, data.y)) return false;
  return insertBelow(node, std::move(data)) != nullptr;
}

// The tree that inserting the points one by one in list order gives (VNQuadTreeLayOut), made
// node by node in visit order: every parent comes before its children.
VNQuadTreeNode* VNQuadTreeBuild(VNQuadTreeNodeData* data, int64_t count, BoundingBox box, int32_t capacity) {
  VNQuadTreeNode* root = VNQuadTreeNodeCreate(box, capacity);
  if (capacity <= 0 || count <= 0) return root;
  std::vector<CLLocationCoordinate2D> points(static_cast<size_t>(count));
  for (size_t i = 0; i < points.size(); ++i) points[i] = {data[i].x, data[i].y};
  std::vector<VNQuadTreeNode*> made;
  VNQuadTreeNode* chainHead = nullptr;  // the first zero-size node of the chain being laid
  VNQuadTreeLayOut(points.data(), static_cast<uint32_t>(count), box, capacity, [&](const VNQuadTreeLaidNode& laid) {
    VNQuadTreeNode* parent = laid.parent < 0 ? nullptr : made[static_cast<size_t>(laid.parent)];
    VNQuadTreeNode* node = parent ? children(parent)[static_cast<size_t>(laid.way)] : root;
    for (uint32_t i = 0; i < laid.count; ++i) append(node, std::move(data[laid.points[i]]));
    if (laid.splits) VNQuadTreeNodeSplit(node);
    if (isPoint(node->box)) {
      if (!parent || !isPoint(parent->box)) chainHead = node;
      chainHead->chainEnd = node;
    }
    made.push_back(node);
  });
  return root;
}

void VNQuadTreeVisitRange(const VNQuadTreeNode* root, BoundingBox range, const VNQuadTreeVisitor& visitor) {
  if (!root || !intersects(root->box, range)) return;
  const VNQuadTreeNode* node = root;
  while (node) {
    for (int32_t i = 0; i < node->count; ++i) {
      const VNQuadTreeNodeData& p = node->points[i];
      if (contains(range, p.x, p.y)) visitor(p);
    }
    // Down to the first child to visit, else up to the nearest ancestor with a later one.
    const VNQuadTreeNode* next = node->southWest ? nextChildMeeting(node, nullptr, range) : nullptr;
    while (!next && node != root) {
      const VNQuadTreeNode* parent = node->parent;
      next = nextChildMeeting(parent, node, range);
      node = parent;
    }
    node = next;
  }
}

void VNQuadTreeNodeFree(VNQuadTreeNode* root) {
  if (!root) return;
  // Children first, in visiting order, then the node itself.
  VNQuadTreeNode* node = root;
  auto deepestFirst = [](VNQuadTreeNode* n) {
    while (n->southWest) n = n->southWest;
    return n;
  };
  node = deepestFirst(node);
  for (;;) {
    VNQuadTreeNode* parent = node == root ? nullptr : node->parent;
    VNQuadTreeNode* sibling = nullptr;
    if (parent) {
      auto all = children(parent);
      for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == node) sibling = all[i + 1];
    }
    freeNode(node);
    if (!parent) return;
    node = sibling ? deepestFirst(sibling) : parent;
    if (!sibling) parent->southWest = parent->northWest = parent->southEast = parent->northEast = nullptr;
  }
}

BoundingBox BoundingBoxFromMapRect(const MapServiceMapRect& mapRect) {
  const CLLocationCoordinate2D topLeft = MKCoordinateForMapPoint(mapRect.origin);
  const CLLocationCoordinate2D bottomRight =
      MKCoordinateForMapPoint({mapRect.origin.x + mapRect.width, mapRect.origin.y + mapRect.height});
  return {bottomRight.latitude, topLeft.longitude, topLeft.latitude, bottomRight.longitude};
}

namespace {
// The smallest box holding the coordinates it is shown, starting at the first.
struct BoxOfCoordinates {
  BoundingBox box;
  bool first = true;
  void widen(CLLocationCoordinate2D c) {
    if (first) {
      box = {c.latitude, c.longitude, c.latitude, c.longitude};
      first = false;
      return;
    }
    box.minX = std::min(box.minX, c.latitude);
    box.maxX = std::max(box.maxX, c.latitude);
    box.minY = std::min(box.minY, c.longitude);
    box.maxY = std::max(box.maxY, c.longitude);
  }
};
}  // namespace

BoundingBox VNQuadTreeDataFromMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                      VNQuadTreeNodeData* data) {
  BoxOfCoordinates box;
  for (size_t i = 0; i < markers.size(); ++i) {
    if (!markers[i]) {  // a record no box holds, so no tree takes it
      data[i] = {std::nan(""), std::nan(""), nullptr};
      continue;
    }
    const CLLocationCoordinate2D c = markers[i]->coordinate();
    data[i] = {c.latitude, c.longitude, markers[i]};
    box.widen(c);
  }
  return box.box;
}

BoundingBox VNQuadTreeCoordinatesFromMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                             CLLocationCoordinate2D* points) {
  BoxOfCoordinates box;
  for (size_t i = 0; i < markers.size(); ++i) {
    points[i] = markers[i] ? markers[i]->coordinate() : CLLocationCoordinate2D{std::nan(""), std::nan("")};
    if (markers[i]) box.widen(points[i]);
  }
  return box.box;
}
