/*
 * Keeps a flat index built from a list of markers and answers rectangle queries on it, with the
 * markers left single or grouped by distance. Queries only read the index, so they return nothing
 * until a build has run. Grouping goes to a VNClusterWalk made for that one query, while single
 * markers come from a node walk done here. Finding a marker's cluster uses just the list passed
 * in, not the index.
 */
#include "plugins/location/VNCoordinateQuadTree.h"

#include "platform/core/log/QLRLOG.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNClusterWalk.h"
#include "plugins/location/VNQuadTree.h"
#include "plugins/location/VNQuadTreeIndex.h"

namespace {
constexpr int32_t kCapacity = 4;
constexpr double kUnclusteredZoomLevel = 19;

std::shared_ptr<VNClusterAnnotation> clusterOfOne(const std::shared_ptr<VNAMapMarker>& marker) {
  auto cluster = VNClusterAnnotation::initWithCoordinate(marker->coordinate(), 1);
  cluster->markers().push_back(marker);
  return cluster;
}

// Touching edges count: a range ending at latitude 40 meets a box starting at 40, so markers on
// the border still reach the point test.
bool rangeMeets(const BoundingBox& range, const BoundingBox& box) {
  return box.minX <= range.maxX && box.maxX >= range.minX && box.minY <= range.maxY && box.maxY >= range.minY;
}

bool rangeHolds(const BoundingBox& range, CLLocationCoordinate2D c) {
  return range.minX <= c.latitude && c.latitude <= range.maxX && range.minY <= c.longitude && c.longitude <= range.maxY;
}
}  // namespace

VNCoordinateQuadTree::VNCoordinateQuadTree() = default;
VNCoordinateQuadTree::~VNCoordinateQuadTree() { clean(); }

void VNCoordinateQuadTree::buildTreeWithMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers) {
  if (markers.empty()) return;
  // The old index is freed first, so a build that throws leaves the tree empty.
  clean();
  index_ = std::make_unique<VNQuadTreeIndex>(markers, kCapacity);
}

void VNCoordinateQuadTree::clean() {
  if (!index_) return;
  QLRLOG::shared().debug("free tree.");
  index_.reset();  // the markers' references
}

VNCoordinateQuadTree::Clusters VNCoordinateQuadTree::getAnnotationsWithoutClusteredInMapRect(
    const MapServiceMapRect& rect) const {
  Clusters clusters;
  if (!index_) return clusters;
  // The tree's own visit, over the index, which holds the markers.
  const BoundingBox range = BoundingBoxFromMapRect(rect);
  const auto& nodes = index_->nodes();
  for (size_t k = 0; k < nodes.size();) {
    const VNQuadTreeIndex::Node& node = nodes[k];
    if (!rangeMeets(range, node.box)) {
      // Jumps past the node's whole subtree, since no point below it can be in range.
      k = node.next;
      continue;
    }
    // Only the node's own points; those of its children come when the loop reaches them.
    for (uint32_t i = node.begin; i < node.own; ++i)
      if (rangeHolds(range, index_->coordinates()[i])) clusters.push_back(clusterOfOne((*index_->markers())[i]));
    ++k;
  }
  return clusters;
}

VNCoordinateQuadTree::Clusters VNCoordinateQuadTree::clusteredAnnotationsWithinMapRect(const MapServiceMapRect& rect,
                                                                                       double distance,
                                                                                       double zoomLevel) const {
  if (zoomLevel >= kUnclusteredZoomLevel) return getAnnotationsWithoutClusteredInMapRect(rect);
  if (!index_) return {};
  // The walk refers to the index, which must stay in place until finish() returns.
  VNClusterWalk walk(*index_, distance);
  walk.visit(BoundingBoxFromMapRect(rect));
  return walk.finish();
}

std::shared_ptr<VNClusterAnnotation> VNCoordinateQuadTree::getClusterForAnnotation(
    const std::shared_ptr<VNAMapMarker>& annotation, const Clusters& clusters, double distance) {
  if (!annotation || clusters.empty()) return nullptr;
  const CLLocation location(annotation->coordinate().latitude, annotation->coordinate().longitude);
  for (const auto& cluster : clusters) {
    const CLLocation centre(cluster->coordinate().latitude, cluster->coordinate().longitude);
    // List order decides, not nearness: at distance 50, a centre 40 m away listed before one 10 m
    // away is returned.
    if (location.distanceFromLocation(centre) < distance) return cluster;
  }
  return nullptr;
}
