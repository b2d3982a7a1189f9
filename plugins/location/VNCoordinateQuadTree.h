#pragma once
// The map controller's tree of clustering markers: built whole from a list, asked for the
// clusters in a visible rectangle, freed with the map. Clustering is greedy in visit order:
// each marker joins the first cluster (in creation order) whose moving centre is strictly
// closer than the distance, else starts one. Not safe for concurrent use: the caller's map
// queue serialises it.
#include <memory>
#include <vector>

class VNAMapMarker;
class VNClusterAnnotation;
struct MapServiceMapRect;
struct VNQuadTreeNode;

class VNCoordinateQuadTree {
 public:
  using Clusters = std::vector<std::shared_ptr<VNClusterAnnotation>>;

  VNCoordinateQuadTree() = default;
  ~VNCoordinateQuadTree();
  VNCoordinateQuadTree(const VNCoordinateQuadTree&) = delete;
  VNCoordinateQuadTree& operator=(const VNCoordinateQuadTree&) = delete;

  VNQuadTreeNode* root() const { return root_; }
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
  VNQuadTreeNode* root_ = nullptr;
};
