#include "plugins/location/VNQuadTreeLayout.h"

#include <algorithm>
#include <vector>

namespace {
bool layoutHolds(const BoundingBox& box, CLLocationCoordinate2D p) {
  return box.minX <= p.latitude && p.latitude <= box.maxX && box.minY <= p.longitude && p.longitude <= box.maxY;
}

bool isPointBox(const BoundingBox& box) { return box.minX == box.maxX && box.minY == box.maxY; }

bool sameBox(const BoundingBox& a, const BoundingBox& b) {
  return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}
}  // namespace

std::array<BoundingBox, 4> VNQuadTreeChildBoxes(const BoundingBox& b) {
  const double midX = (b.minX + b.maxX) * 0.5, midY = (b.minY + b.maxY) * 0.5;
  return {{{b.minX, b.minY, midX, midY},
           {midX, b.minY, b.maxX, midY},
           {b.minX, midY, midX, b.maxY},
           {midX, midY, b.maxX, b.maxY}}};
}

void VNQuadTreeLayOut(const CLLocationCoordinate2D* points, uint32_t count, BoundingBox box, int32_t capacity,
                      const VNQuadTreeLayoutVisitor& visitor) {
  if (capacity <= 0) return;
  const auto room = static_cast<uint32_t>(capacity);
  std::vector<uint32_t> order, spare;
  order.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    if (layoutHolds(box, points[i])) order.push_back(i);
  spare.resize(order.size());
  std::vector<uint8_t> child(order.size());
  // A run of the list bound for one node. `chain` >= 0: every point of it goes the same way
  // from the node on, so each node takes `room` and the rest go on to its child `chain`, as
  // in a zero-size box, or a box the split cannot shrink, where one child's box is the
  // node's own (it classes its points as the node did).
  struct Range {
    int64_t parent;
    int way;
    BoundingBox box;
    uint32_t begin, end;
    int chain;
  };
  std::vector<Range> pending;
  if (!order.empty()) pending.push_back({-1, 0, box, 0, static_cast<uint32_t>(order.size()), isPointBox(box) ? 0 : -1});
  int64_t laid = 0;
  VNQuadTreeLaidNode node;
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    node.box = r.box;
    node.parent = r.parent;
    node.way = r.way;
    uint32_t begin = r.begin;
    const auto emit = [&] {
      node.points = order.data() + begin;
      node.subtree = r.end - begin;
      node.count = std::min(node.subtree, room);
      node.splits = node.subtree > room;
      visitor(node);
      begin += node.count;
      return laid++;
    };
    if (r.chain >= 0) {
      while (begin < r.end) {
        node.parent = emit();
        node.way = r.chain;
      }
      continue;
    }
    const int64_t self = emit();
    if (begin == r.end) continue;
    const auto boxes = VNQuadTreeChildBoxes(r.box);
    uint32_t sizes[5] = {0, 0, 0, 0, 0};  // per child; the last: held by none
    for (uint32_t i = begin; i < r.end; ++i) {
      const CLLocationCoordinate2D& p = points[order[i]];
      uint8_t k = 0;
      while (k < 4 && !layoutHolds(boxes[k], p)) ++k;
      child[i] = k;
      ++sizes[k];
    }
    uint32_t at[5];
    at[0] = begin;
    for (int k = 1; k < 5; ++k) at[k] = at[k - 1] + sizes[k - 1];
    for (uint32_t i = begin; i < r.end; ++i) spare[at[child[i]]++] = order[i];
    std::copy(spare.begin() + begin, spare.begin() + r.end, order.begin() + begin);
    // The children's runs follow one another; pushed last first, so south-west comes off first.
    for (int k = 3; k >= 0; --k) {
      const uint32_t from = at[k] - sizes[k];
      if (sizes[k] == 0) continue;
      const int chain = isPointBox(boxes[k]) ? 0 : sameBox(boxes[k], r.box) ? k : -1;
      pending.push_back({self, k, boxes[k], from, at[k], chain});
    }
  }
}
