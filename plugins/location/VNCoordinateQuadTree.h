#pragma once
// The map controller's tree of clustering markers: built whole from a list, asked for the
// clusters in a visible rectangle, freed with the map. Clustering is greedy in visit order:
// each marker joins the first cluster (in creation order) whose moving centre is strictly
// closer than the distance, else starts one; a centre is the mean of its members, rounded once
// from exact sums. Each build also lays the points out flat in visit order (VNQuadTreeIndex,
// which then holds the markers' references), so a query (VNClusterWalk) walks arrays, and a
// subtree that the bounds show to join one cluster whole joins it at once, with the same
// centre, count and members the point-by-point walk gives. The tree keeps only that flat
// layout, not the nodes of the plain tree (VNQuadTree.h), which it lays out the same way. Not
// safe for concurrent use: the caller's map queue serialises it.
#include <memory>
#include <vector>

class VNAMapMarker;
class VNClusterAnnotation;
class VNQuadTreeIndex;
struct MapServiceMapRect;

class VNCoordinateQuadTree {
 public:
  using Clusters = std::vector<std::shared_ptr<VNClusterAnnotation>>;

  VNCoordinateQuadTree();
  ~VNCoordinateQuadTree();
  VNCoordinateQuadTree(const VNCoordinateQuadTree&) = delete;
  VNCoordinateQuadTree& operator=(const VNCoordinateQuadTree&) = delete;

  // No markers since the last clean (or ever).
  bool empty() const { return !index_; }
  // Replaces the tree; an empty list leaves it as it is.
  void buildTreeWithMarkers(const std::vector<std::shared_ptr<VNAMapMarker>>& markers);
  void clean();

  // A cluster of one per marker in the rectangle, in visit order.
  Clusters getAnnotationsWithoutClusteredInMapRect(const MapServiceMapRect& rect) const;
  // Zoom level 19 or more: the markers one by one.
  Clusters clusteredAnnotationsWithinMapRect(const MapServiceMapRect& rect, double distance, double zoomLevel) const;
  // The first of `clusters` whose centre is strictly closer than `distance` metres; none for
  // no annotation or no clusters.
  static std::shared_ptr<VNClusterAnnotation> getClusterForAnnotation(const std::shared_ptr<VNAMapMarker>& annotation,
                                                                      const Clusters& clusters, double distance);

 private:
  std::unique_ptr<VNQuadTreeIndex> index_;
};
