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

// Stores points that all go the same way from `first` on: every node takes four, and the
// rest go on to its child `way` (0 south-west, 1 north-west, 2 south-east, 3 north-east), as
// inserting them one by one does. That happens in a zero-size box, and in a box the split
// cannot shrink any more, where one child's box is the node's own.
VNQuadTreeNode* chainFrom(VNQuadTreeNode* first, size_t way, VNQuadTreeNodeData* data, const size_t* order,
                          size_t count) {
  VNQuadTreeNode* node = first;
  for (size_t i = 0; i < count; ++i) {
    if (node->count == node->capacity) {
      if (!node->southWest) VNQuadTreeNodeSplit(node);
      node = children(node)[way];
    }
    append(node, std::move(data[order[i]]));
  }
  return node;
}

bool sameBox(const BoundingBox& a, const BoundingBox& b) {
  return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}
}  // namespace

bool VNQuadTreeNodeInsert(VNQuadTreeNode* node, VNQuadTreeNodeData data) {
  if (!node || node->capacity <= 0 || !contains(node->box, data.x, data.y)) return false;
  return insertBelow(node, std::move(data)) != nullptr;
}

// The tree that inserting the points one by one in list order gives, made level by level: a
// node keeps the first `capacity` points that reach it, and the rest go on, in list order, to
// the first child (south-west, north-west, south-east, north-east) whose box holds them. Each
// level is one pass over contiguous lists instead of a walk from the root per point.
VNQuadTreeNode* VNQuadTreeBuild(VNQuadTreeNodeData* data, int64_t count, BoundingBox box, int32_t capacity) {
  VNQuadTreeNode* root = VNQuadTreeNodeCreate(box, capacity);
  if (capacity <= 0 || count <= 0) return root;
  std::vector<size_t> order, spare;
  order.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    if (contains(box, data[i].x, data[i].y)) order.push_back(static_cast<size_t>(i));
  spare.resize(order.size());
  std::vector<uint8_t> child(order.size());
  struct Range {
    VNQuadTreeNode* node;
    size_t begin, end;
  };
  std::vector<Range> pending{{root, 0, order.size()}};
  while (!pending.empty()) {
    auto [node, begin, end] = pending.back();
    pending.pop_back();
    if (isPoint(node->box)) {
      if (end > begin) node->chainEnd = chainFrom(node, 0, data, order.data() + begin, end - begin);
      continue;
    }
    const size_t own = std::min(end - begin, static_cast<size_t>(capacity));
    for (size_t i = begin; i < begin + own; ++i) append(node, std::move(data[order[i]]));
    begin += own;
    if (begin == end) continue;
    VNQuadTreeNodeSplit(node);
    const auto kids = children(node);
    size_t sizes[5] = {0, 0, 0, 0, 0};  // per child; the last: held by none
    for (size_t i = begin; i < end; ++i) {
      const VNQuadTreeNodeData& p = data[order[i]];
      uint8_t k = 0;
      while (k < 4 && !contains(kids[k]->box, p.x, p.y)) ++k;
      child[i] = k;
      ++sizes[k];
    }
    size_t at[5];
    at[0] = begin;
    for (int k = 1; k < 5; ++k) at[k] = at[k - 1] + sizes[k - 1];
    for (size_t i = begin; i < end; ++i) spare[at[child[i]]++] = order[i];
    std::copy(spare.begin() + static_cast<std::ptrdiff_t>(begin), spare.begin() + static_cast<std::ptrdiff_t>(end),
              order.begin() + static_cast<std::ptrdiff_t>(begin));
    // The children's ranges follow one another; the last one out of the list comes first.
    size_t from = begin;
    std::array<Range, 4> ranges;
    for (int k = 0; k < 4; ++k) {
      ranges[k] = {kids[k], from, from + sizes[k]};
      from += sizes[k];
    }
    for (int k = 3; k >= 0; --k) {
      const Range& r = ranges[k];
      if (r.begin == r.end) continue;
      // A child with the node's own box classes its points as the node did: all go its way.
      if (sameBox(r.node->box, node->box))
        chainFrom(r.node, static_cast<size_t>(k), data, order.data() + r.begin, r.end - r.begin);
      else
        pending.push_back(r);
    }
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
