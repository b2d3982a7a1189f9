#pragma once
// The road graph of a world's ways: a node per distinct point, an edge both ways between
// neighbouring points of a way, weighed by its great-circle length. Routes are found with A*
// and a great-circle heuristic, which never overestimates since every edge is at least the
// great-circle distance between its ends. Read only once built; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kits/mapservice/MapServiceWorld.h"

enum class MapServiceTravelMode { Driving, Walking };

class MapServiceRoadGraph {
 public:
  explicit MapServiceRoadGraph(const std::vector<MapServiceWay>& ways);

  struct Edge {
    size_t to = 0;
    size_t way = 0;  // index into the ways
    double metres = 0;
  };
  // What a route minimises, and which ways it may use.
  struct Cost {
    MapServiceTravelMode mode = MapServiceTravelMode::Driving;
    bool byTime = true;           // seconds, else metres
    bool avoidExpressways = false;
  };
  // A route as its nodes, first to last, and the way of each stretch between two of them.
  struct Leg {
    std::vector<size_t> nodes;
    std::vector<size_t> ways;
  };

  size_t nodeCount() const { return nodes_.size(); }
  MapServiceGeoPoint node(size_t index) const { return nodes_[index]; }
  const std::vector<Edge>& edgesFrom(size_t index) const { return edges_[index]; }
  const std::vector<MapServiceWay>& ways() const { return ways_; }

  // The node nearest to the point that a way open to the cost's travel has; none without one.
  std::optional<size_t> nearestNode(const MapServiceGeoPoint& point, const Cost& cost) const;
  // The cheapest route between two nodes; none when no open way joins them. Equal costs are
  // broken by node number, so the answer is the same on every run.
  std::optional<Leg> shortestPath(size_t from, size_t to, const Cost& cost) const;

  // Metres per second on a kind of way; 0 where the travel may not go.
  static double speed(MapServiceWayKind kind, const Cost& cost);
  static double metresBetween(const MapServiceGeoPoint& a, const MapServiceGeoPoint& b);

 private:
  size_t nodeAt(const MapServiceGeoPoint& point);
  double maxSpeed(const Cost& cost) const;

  std::vector<MapServiceWay> ways_;
  std::vector<MapServiceGeoPoint> nodes_;
  std::vector<std::vector<Edge>> edges_;
};
