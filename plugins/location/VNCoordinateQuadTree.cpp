#include "plugins/location/VNCoordinateQuadTree.h"

#include "platform/core/log/QLRLOG.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNClusterGrid.h"
#include "plugins/location/VNQuadTree.h"

namespace {
constexpr int32_t kCapacity = 4;
constexpr double kUnclusteredZoomLevel = 19;

std::shared_ptr<VNClusterAnnotation> clusterOfOne(const std::shared_ptr<VNAMapMarker>& marker) {
  auto cluster = VNClusterAnnotation::initWithCoordinate(marker->coordinate(), 1);
  cluster->markers().push_back(marker);
  return cluster;
}
}  // namespace

VNCoordinateQuadTree::~VNCoordinateQuadTree() { clean(); }

void VNCoordinateQuadTree::buildTreeWithMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers) {
  if (markers.empty()) return;
  std::vector<VNQuadTreeNodeData> data(markers.size());
  const BoundingBox box = VNQuadTreeDataFromMarkers(markers, data.data());
  clean();
  root_ = VNQuadTreeBuild(data.data(), static_cast<int64_t>(data.size()), box, kCapacity);
}

void VNCoordinateQuadTree::clean() {
  if (!root_) return;
  QLRLOG::shared().debug("free tree.");
  VNQuadTreeNodeFree(root_);
  root_ = nullptr;
}

VNCoordinateQuadTree::Clusters VNCoordinateQuadTree::getAnnotationsWithoutClusteredInMapRect(
    const MapServiceMapRect& rect) const {
  Clusters clusters;
  VNQuadTreeVisitRange(root_, BoundingBoxFromMapRect(rect),
                       [&](const VNQuadTreeNodeData& point) { clusters.push_back(clusterOfOne(point.data)); });
  return clusters;
}

VNCoordinateQuadTree::Clusters VNCoordinateQuadTree::clusteredAnnotationsWithinMapRect(const MapServiceMapRect& rect,
                                                                                       double distance,
                                                                                       double zoomLevel) const {
  if (zoomLevel >= kUnclusteredZoomLevel) return getAnnotationsWithoutClusteredInMapRect(rect);
  Clusters clusters;
  std::vector<CLLocationCoordinate2D> centres;  // clusters[i]'s centre, without a call per look
  VNClusterGrid grid(distance);
  VNQuadTreeVisitRange(root_, BoundingBoxFromMapRect(rect), [&](const VNQuadTreeNodeData& point) {
    const CLLocationCoordinate2D c{point.x, point.y};
    const int64_t found = grid.firstWithin(c, centres);
    if (found < 0) {
      clusters.push_back(clusterOfOne(point.data));
      centres.push_back(c);
      grid.add(static_cast<int32_t>(clusters.size() - 1), c);
      return;
    }
    VNClusterAnnotation& cluster = *clusters[found];
    const auto n = static_cast<double>(cluster.count());
    const CLLocationCoordinate2D old = centres[found];
    const CLLocationCoordinate2D moved{(n * old.latitude + c.latitude) / (n + 1),
                                       (n * old.longitude + c.longitude) / (n + 1)};
    cluster.setCount(cluster.count() + 1);
    cluster.setCoordinate(moved);
    cluster.markers().push_back(point.data);
    centres[found] = moved;
    grid.move(static_cast<int32_t>(found), old, moved);
  });
  return clusters;
}

std::shared_ptr<VNClusterAnnotation> VNCoordinateQuadTree::getClusterForAnnotation(
    const std::shared_ptr<VNAMapMarker>& annotation, const Clusters& clusters, double distance) {
  if (!annotation || clusters.empty()) return nullptr;
  const CLLocation location(annotation->coordinate().latitude, annotation->coordinate().longitude);
  for (const auto& cluster : clusters) {
    const CLLocation centre(cluster->coordinate().latitude, cluster->coordinate().longitude);
    if (location.distanceFromLocation(centre) < distance) return cluster;
  }
  return nullptr;
}
