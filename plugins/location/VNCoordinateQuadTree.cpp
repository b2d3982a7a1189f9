#include "plugins/location/VNCoordinateQuadTree.h"

#include "platform/core/log/QLRLOG.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNClusterGrid.h"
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

bool rangeMeets(const BoundingBox& range, const BoundingBox& box) {
  return box.minX <= range.maxX && box.maxX >= range.minX && box.minY <= range.maxY && box.maxY >= range.minY;
}

bool rangeHolds(const BoundingBox& range, const BoundingBox& box) {
  return range.minX <= box.minX && box.maxX <= range.maxX && range.minY <= box.minY && box.maxY <= range.maxY;
}

bool rangeHolds(const BoundingBox& range, CLLocationCoordinate2D c) {
  return range.minX <= c.latitude && c.latitude <= range.maxX && range.minY <= c.longitude && c.longitude <= range.maxY;
}

// One query's greedy clustering over the flat index: each point in visit order joins the first
// cluster (in creation order) whose moving centre is strictly closer than the distance, else
// starts one. Cluster objects are made as clusters start, so ids follow creation order; counts,
// centres and members are kept in arrays and handed to the objects at the end.
class ClusterWalk {
 public:
  ClusterWalk(const VNQuadTreeIndex& index, double distance) : index_(index), grid_(distance) {}

  void visit(const BoundingBox& range) {
    const auto& nodes = index_.nodes();
    for (size_t k = 0; k < nodes.size();) {
      const VNQuadTreeIndex::Node& node = nodes[k];
      if (!rangeMeets(range, node.box)) {
        k = node.next;
        continue;
      }
      uint32_t from = node.begin;
      const bool inside = rangeHolds(range, node.box);
      if (inside) {
        const Run run = joinWhole(k);
        if (run == Run::Whole) {
          k = node.next;
          continue;
        }
        if (run == Run::FirstOnly) ++from;
      }
      for (uint32_t i = from; i < node.own; ++i)
        if (inside || rangeHolds(range, index_.coordinates()[i])) join(i);
      ++k;  // the first child, or the next subtree when there is none
    }
  }

  VNCoordinateQuadTree::Clusters finish() {
    for (size_t k = 0; k < clusters_.size(); ++k) {
      VNClusterAnnotation& cluster = *clusters_[k];
      if (counts_[k] > 1) {  // a cluster of one stays where its marker is
        cluster.setCount(counts_[k]);
        cluster.setCoordinate(centres_[k]);
      }
      cluster.setMemberRuns(index_.markers(), std::move(runs_[k]));
    }
    return std::move(clusters_);
  }

 private:
  enum class Run { Untried, FirstOnly, Whole };

  // The point-by-point step; the cluster the point is in.
  size_t join(uint32_t i) {
    const CLLocationCoordinate2D c = index_.coordinates()[i];
    const int64_t found = grid_.firstWithin(c, centres_);
    if (found < 0) {
      const size_t k = clusters_.size();
      clusters_.push_back(VNClusterAnnotation::initWithCoordinate((*index_.markers())[i]->coordinate(), 1));
      centres_.push_back(c);
      counts_.push_back(1);
      runs_.push_back({{i, i + 1}});
      grid_.add(static_cast<int32_t>(k), c);
      return k;
    }
    const auto k = static_cast<size_t>(found);
    const auto n = static_cast<double>(counts_[k]);
    const CLLocationCoordinate2D old = centres_[k];
    centres_[k] = {(n * old.latitude + c.latitude) / (n + 1), (n * old.longitude + c.longitude) / (n + 1)};
    ++counts_[k];
    grid_.move(static_cast<int32_t>(k), old, centres_[k]);
    addRun(k, i, i + 1);
    return k;
  }

  void addRun(size_t k, uint32_t begin, uint32_t end) {
    auto& runs = runs_[k];
    if (!runs.empty() && runs.back().second == begin) runs.back().second = end;
    else runs.emplace_back(begin, end);
  }

  // Node k lies wholly in the range. Its first point takes its step; when the bounds show that
  // every later point of the subtree would then find the same cluster first (it stays strictly
  // closer than the distance wherever the centre moves among them, and every earlier cluster
  // stays out of reach), they all join it at once. Whole, the first point only, or nothing.
  Run joinWhole(size_t k) {
    const VNQuadTreeIndex::Node& node = index_.nodes()[k];
    if (node.end - node.begin < 2 || !grid_.surelyJoins(node.farthest)) return Run::Untried;
    const size_t c = join(node.begin);
    const bool started = counts_[c] == 1;
    // After j more points the centre is (n × at + their sum) / (n + j): at weighted at least
    // n / (n + m) against a mean of points of the box, for the m points still to join. So it
    // stays in the box between `at` and the box drawn that far towards it, but for rounding:
    // each step may leave it by a few units in the last place. Every point of the box must be
    // strictly closer than the distance to every centre there.
    const CLLocationCoordinate2D at = centres_[c];
    const double n = static_cast<double>(counts_[c]), m = static_cast<double>(node.end - node.begin - 1);
    const double w = n / (n + m);
    const double slack = 1e-12 + 1e-13 * (node.end - node.begin);
    const auto toward = [w](double from, double to) { return w * from + (1 - w) * to; };
    const BoundingBox reach = {
        std::min(at.latitude, toward(at.latitude, node.box.minX)) - slack,
        std::min(at.longitude, toward(at.longitude, node.box.minY)) - slack,
        std::max(at.latitude, toward(at.latitude, node.box.maxX)) + slack,
        std::max(at.longitude, toward(at.longitude, node.box.maxY)) + slack};
    if (!grid_.surelyJoins(VNClusterGrid::farthestBetween(node.box, reach)) ||
        !grid_.noneNearBefore(static_cast<int64_t>(c), node.box, centres_))
      return Run::FirstOnly;
    CLLocationCoordinate2D centre;
    if (started) {
      centre = index_.runMean(k);
    } else {
      centre = at;
      double count = n;
      const auto& coordinates = index_.coordinates();
      for (uint32_t i = node.begin + 1; i < node.end; ++i, ++count) {
        const CLLocationCoordinate2D p = coordinates[i];
        centre = {(count * centre.latitude + p.latitude) / (count + 1),
                  (count * centre.longitude + p.longitude) / (count + 1)};
      }
    }
    counts_[c] += node.end - node.begin - 1;
    centres_[c] = centre;
    grid_.move(static_cast<int32_t>(c), at, centre);
    addRun(c, node.begin + 1, node.end);
    return Run::Whole;
  }

  const VNQuadTreeIndex& index_;
  VNClusterGrid grid_;
  VNCoordinateQuadTree::Clusters clusters_;
  std::vector<CLLocationCoordinate2D> centres_;
  std::vector<int64_t> counts_;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> runs_;
};
}  // namespace

VNCoordinateQuadTree::VNCoordinateQuadTree() = default;
VNCoordinateQuadTree::~VNCoordinateQuadTree() { clean(); }

void VNCoordinateQuadTree::buildTreeWithMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers) {
  if (markers.empty()) return;
  std::vector<VNQuadTreeNodeData> data(markers.size());
  const BoundingBox box = VNQuadTreeDataFromMarkers(markers, data.data());
  clean();
  root_ = VNQuadTreeBuild(data.data(), static_cast<int64_t>(data.size()), box, kCapacity);
  index_ = std::make_unique<VNQuadTreeIndex>(root_, data.size());
}

void VNCoordinateQuadTree::clean() {
  if (!root_) return;
  QLRLOG::shared().debug("free tree.");
  index_.reset();  // the markers' references
  VNQuadTreeNodeFree(root_);
  root_ = nullptr;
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
      k = node.next;
      continue;
    }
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
  ClusterWalk walk(*index_, distance);
  walk.visit(BoundingBoxFromMapRect(rect));
  return walk.finish();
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
