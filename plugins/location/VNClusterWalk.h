#pragma once
// One query's greedy clustering over a tree's flat index (VNQuadTreeIndex): each point in
// visit order joins the first cluster (in creation order) whose centre, the mean of its
// members, is strictly closer than the distance, else starts one. Going down the tree, each
// node keeps the clusters that may reach its box (a cluster out of reach of every point below
// cannot move while they are taken), so a point only looks at a few; cheap bounds on the
// haversine decide almost every look, and the exact distance is taken only where they cannot.
// A subtree that the bounds show to join one cluster whole joins it at once through its exact
// coordinate sum, with the centre, count and members the point-by-point walk gives. Cluster
// objects are made as clusters start, so ids follow creation order. One query, one thread.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/location/CLLocation.h"
#include "plugins/location/VNClusterBounds.h"
#include "plugins/location/VNQuadTree.h"
#include "plugins/location/VNQuadTreeIndex.h"

class VNClusterAnnotation;

class VNClusterWalk {
 public:
  using Clusters = std::vector<std::shared_ptr<VNClusterAnnotation>>;

  // Strictly closer than `distance` metres joins; 0, less or not a number: nothing does.
  VNClusterWalk(const VNQuadTreeIndex& index, double distance);

  // Takes the points inside `range` (ends included), once.
  void visit(const BoundingBox& range);
  // The clusters in creation order, with their centres, counts and members.
  Clusters finish();

 private:
  enum class Run { Untried, FirstOnly, Whole };
  struct Cluster {
    VNQuadTreeIndex::Sum sum;          // of the members, in the index's fixed point
    int64_t count = 0;
    CLLocationCoordinate2D centre;     // within a few units in the last place of the mean
    double cosLatitude = 0;            // the cosine at `cosAt` degrees, a latitude near the centre's
    double cosAt = 0;
    CLLocationCoordinate2D exact;      // the mean rounded once, when `exactKnown`
    bool exactKnown = false;
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // members in the index's order
  };
  struct Level {
    uint32_t next;        // the node after this subtree
    size_t listBegin;     // this node's clusters in reach are lists_[listBegin, end)
    size_t createdBefore; // clusters made below this node get handed up to the parent
  };

  void enter(uint32_t k);
  void leave();
  size_t join(uint32_t i);
  int64_t firstWithin(CLLocationCoordinate2D point) const;
  bool within(CLLocationCoordinate2D point, size_t cluster) const;
  bool apart(const Cluster& cluster, const VNQuadTreeIndex::Node& node) const;
  void add(size_t k, const VNQuadTreeIndex::Sum& sum, int64_t count);
  CLLocationCoordinate2D exactCentre(size_t k) const;
  Run joinWhole(uint32_t k);

  const VNQuadTreeIndex& index_;
  double distance_;
  VNClusterBounds bounds_;
  double joinBelow_;    // haversine terms below this surely join
  double apartFrom_;    // and from this on surely do not
  double unscale_;      // 2^-exponent of the index, or 0 where that is no normal double
  Clusters objects_;
  mutable std::vector<Cluster> clusters_;
  std::vector<uint32_t> lists_;  // a stack of per-node lists of cluster indexes, ascending
  std::vector<Level> levels_;
};
