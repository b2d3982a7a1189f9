#include "plugins/location/VNQuadTree.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/location/MKGeometry.h"
#include "plugins/location/VNAMapMarker.h"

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

VNQuadTreeNode* VNQuadTreeNodeCreate(BoundingBox box, int32_t capacity) {
  auto* node = new VNQuadTreeNode;
  node->box = box;
  node->capacity = capacity;
  node->points = new VNQuadTreeNodeData[capacity > 0 ? capacity : 0];
  return node;
}

void VNQuadTreeNodeSplit(VNQuadTreeNode* node) {
  const BoundingBox& b = node->box;
  const double midX = (b.minX + b.maxX) * 0.5, midY = (b.minY + b.maxY) * 0.5;
  node->northWest = VNQuadTreeNodeCreate({midX, b.minY, b.maxX, midY}, node->capacity);
  node->southWest = VNQuadTreeNodeCreate({b.minX, b.minY, midX, midY}, node->capacity);
  node->northEast = VNQuadTreeNodeCreate({midX, midY, b.maxX, b.maxY}, node->capacity);
  node->southEast = VNQuadTreeNodeCreate({b.minX, midY, midX, b.maxY}, node->capacity);
  for (auto* child : children(node)) child->parent = node;
}

namespace {
// Stores the point at or below `node`, whose box holds it; the node that took it, or none.
// `depth` counts the nodes passed on the way.
VNQuadTreeNode* insertBelow(VNQuadTreeNode* node, VNQuadTreeNodeData&& data, int& depth) {
  for (;; ++depth) {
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

struct CoordinateHash {
  size_t operator()(const std::pair<double, double>& c) const {
    return std::hash<double>{}(c.first) * 31 + std::hash<double>{}(c.second);
  }
};
}  // namespace

bool VNQuadTreeNodeInsert(VNQuadTreeNode* node, VNQuadTreeNodeData data) {
  if (!node || node->capacity <= 0 || !contains(node->box, data.x, data.y)) return false;
  int depth = 0;
  return insertBelow(node, std::move(data), depth) != nullptr;
}

VNQuadTreeNode* VNQuadTreeBuild(VNQuadTreeNodeData* data, int64_t count, BoundingBox box, int32_t capacity) {
  VNQuadTreeNode* root = VNQuadTreeNodeCreate(box, capacity);
  if (capacity <= 0) return root;
  // A point goes down the same path as the last one at its coordinate (every node on it is
  // full), so a deep insert is remembered and the next at that coordinate starts there. Many
  // markers at one coordinate chain below boxes the split cannot shrink any more; without
  // this each would walk the whole chain again.
  constexpr int kDeep = 32;
  std::unordered_map<std::pair<double, double>, VNQuadTreeNode*, CoordinateHash> deep;
  for (int64_t i = 0; i < count; ++i) {
    VNQuadTreeNodeData& point = data[i];
    if (!contains(box, point.x, point.y)) continue;
    const std::pair<double, double> at{point.x, point.y};
    VNQuadTreeNode* start = root;
    if (!deep.empty())
      if (auto found = deep.find(at); found != deep.end()) start = found->second;
    int depth = 0;
    VNQuadTreeNode* stored = insertBelow(start, std::move(point), depth);
    if (stored && (depth >= kDeep || start != root)) deep[at] = stored;
  }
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
    delete[] node->points;
    delete node;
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

BoundingBox VNQuadTreeDataFromMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                      VNQuadTreeNodeData* data) {
  BoundingBox box;
  bool first = true;
  for (size_t i = 0; i < markers.size(); ++i) {
    if (!markers[i]) {  // a record no box holds, so no tree takes it
      data[i] = {std::nan(""), std::nan(""), nullptr};
      continue;
    }
    const CLLocationCoordinate2D c = markers[i]->coordinate();
    data[i] = {c.latitude, c.longitude, markers[i]};
    if (first) {
      box = {c.latitude, c.longitude, c.latitude, c.longitude};
      first = false;
      continue;
    }
    box.minX = std::min(box.minX, c.latitude);
    box.maxX = std::max(box.maxX, c.latitude);
    box.minY = std::min(box.minY, c.longitude);
    box.maxY = std::max(box.maxY, c.longitude);
  }
  return box;
}
