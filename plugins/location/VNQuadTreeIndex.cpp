#include "plugins/location/VNQuadTreeIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNQuadTreeLayout.h"

namespace {
// A subtree of at most this many points is one record, its points checked one by one: fewer
// records to keep and to enter, at the cost of a little pruning at the bottom of the tree.
constexpr uint32_t kLeafPoints = 16;

// Reorders `points` in place so that place j holds what place source[j] held, for the first
// source.size() places (the rest keep the points no place was taken from, in some order):
// no second list of a million coordinates while the markers' list is being made.
void gatherInPlace(std::vector<CLLocationCoordinate2D>& points, std::vector<uint32_t>& source) {
  std::vector<bool> taken(points.size()), done(points.size());
  for (uint32_t from : source) taken[from] = true;
  for (uint32_t i = 0; i < points.size(); ++i)
    if (!taken[i]) source.push_back(i);  // now a permutation: each cycle moves round once
  for (uint32_t start = 0; start < points.size(); ++start) {
    if (done[start]) continue;
    const CLLocationCoordinate2D first = points[start];
    for (uint32_t at = start;;) {
      done[at] = true;
      const uint32_t from = source[at];
      if (from == start) {
        points[at] = first;
        break;
      }
      points[at] = points[from];
      at = from;
    }
  }
}
}  // namespace

VNQuadTreeIndex::VNQuadTreeIndex(const MarkerList& list, int32_t capacity) {
  if (list.empty()) return;
  std::vector<CLLocationCoordinate2D> points(list.size());
  const BoundingBox box = VNQuadTreeCoordinatesFromMarkers(list, points.data());
  auto markers = std::make_shared<MarkerList>();
  markers->reserve(list.size());
  // Per flat place: the marker's place in the list; per record: its parent record and whether
  // it holds its whole subtree; per laid node: its record.
  std::vector<uint32_t> source, parents, recordOf;
  source.reserve(list.size());
  std::vector<bool> whole;
  VNQuadTreeLayOut(points.data(), static_cast<uint32_t>(list.size()), box, capacity,
                   [&](const VNQuadTreeLaidNode& laid) {
                     const uint32_t parent = laid.parent < 0 ? UINT32_MAX : recordOf[laid.parent];
                     uint32_t record = parent;
                     if (parent == UINT32_MAX || !whole[parent]) {
                       record = static_cast<uint32_t>(nodes_.size());
                       Node node;
                       node.begin = static_cast<uint32_t>(source.size());
                       node.next = record + 1;
                       nodes_.push_back(node);
                       parents.push_back(parent);
                       whole.push_back(laid.subtree <= kLeafPoints);
                     }
                     recordOf.push_back(record);
                     for (uint32_t i = 0; i < laid.count; ++i) {
                       source.push_back(laid.points[i]);
                       markers->push_back(list[laid.points[i]]);
                     }
                     nodes_[record].own = nodes_[record].end = static_cast<uint32_t>(source.size());
                   });
  const size_t laidPoints = source.size();
  gatherInPlace(points, source);
  points.resize(laidPoints);
  coordinates_ = std::move(points);
  // One scale for every coordinate of the tree, so sums of any of them add up exactly.
  double largest = 0;
  for (const auto& c : coordinates_)
    for (double v : {c.latitude, c.longitude})
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
  exponent_ = VNCoordinateSum::exponentFor(largest);
  sums_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    Node& node = nodes_[i];
    node.box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (uint32_t p = node.begin; p < node.own; ++p) {
      const auto& c = coordinates_[p];
      node.box = {std::min(node.box.minX, c.latitude), std::min(node.box.minY, c.longitude),
                  std::max(node.box.maxX, c.latitude), std::max(node.box.maxY, c.longitude)};
      const Sum s = fixed(p);
      sums_[i].latitude += s.latitude;
      sums_[i].longitude += s.longitude;
    }
  }
  // Children follow their parents: one backward pass hands every subtree's extent upwards.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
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
