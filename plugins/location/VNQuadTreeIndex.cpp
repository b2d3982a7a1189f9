#include "plugins/location/VNQuadTreeIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNClusterBounds.h"

VNQuadTreeIndex::VNQuadTreeIndex(VNQuadTreeNode* root, size_t points) {
  auto markers = std::make_shared<MarkerList>();
  std::vector<uint32_t> parents;
  markers->reserve(points);
  coordinates_.reserve(points);
  nodes_.reserve(points / 2);  // about one non-empty node per two or three points
  parents.reserve(points / 2);
  // Preorder without recursion: chains at one coordinate run tens of thousands deep. A node
  // with no points of its own has none below either (only a full node splits).
  std::vector<std::pair<VNQuadTreeNode*, uint32_t>> stack;
  if (root && root->count > 0) stack.push_back({root, UINT32_MAX});
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    const auto index = static_cast<uint32_t>(nodes_.size());
    Node flat;
    flat.begin = static_cast<uint32_t>(coordinates_.size());
    for (int32_t i = 0; i < node->count; ++i) {
      coordinates_.push_back({node->points[i].x, node->points[i].y});
      markers->push_back(std::move(node->points[i].data));
    }
    flat.own = flat.end = static_cast<uint32_t>(coordinates_.size());
    flat.next = index + 1;
    flat.box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = flat.begin; i < flat.own; ++i) {
      const auto& c = coordinates_[i];
      flat.box = {std::min(flat.box.minX, c.latitude), std::min(flat.box.minY, c.longitude),
                  std::max(flat.box.maxX, c.latitude), std::max(flat.box.maxY, c.longitude)};
    }
    nodes_.push_back(flat);
    parents.push_back(parent);
    // Pushed backwards, so south-west comes off first.
    for (VNQuadTreeNode* child : {node->northEast, node->southEast, node->northWest, node->southWest})
      if (child && child->count > 0) stack.push_back({child, index});
  }
  // One scale for every coordinate of the tree, so sums of any of them add up exactly.
  double largest = 0;
  for (const auto& c : coordinates_)
    for (double v : {c.latitude, c.longitude})
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
  exponent_ = VNCoordinateSum::exponentFor(largest);
  sums_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i)
    for (uint32_t p = nodes_[i].begin; p < nodes_[i].own; ++p) {
      const Sum s = fixed(p);
      sums_[i].latitude += s.latitude;
      sums_[i].longitude += s.longitude;
    }
  // Children follow their parents: one backward pass hands every subtree's extent upwards.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    node.farthest = VNClusterBounds::farthestWithin(node.box);
    if (node.box.minX >= -90 && node.box.maxX <= 90)
      node.cosLatitude =
          std::max(0.0, std::cos(std::max(std::abs(node.box.minX), std::abs(node.box.maxX)) * std::numbers::pi / 180));
    if (parents[i] == UINT32_MAX) continue;
    Node& parent = nodes_[parents[i]];
    parent.next = std::max(parent.next, node.next);
    parent.end = std::max(parent.end, node.end);
    parent.box = {std::min(parent.box.minX, node.box.minX), std::min(parent.box.minY, node.box.minY),
                  std::max(parent.box.maxX, node.box.maxX), std::max(parent.box.maxY, node.box.maxY)};
    sums_[parents[i]].latitude += sums_[i].latitude;
    sums_[parents[i]].longitude += sums_[i].longitude;
  }
  markers_ = std::move(markers);
}
