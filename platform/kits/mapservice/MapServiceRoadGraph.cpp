/*
 * Builds an undirected graph from the ways' points and searches it for the cheapest route. A way's
 * kind and the Cost give a speed, and a speed of 0 closes the way; node snapping and the path
 * search both apply that rule, so a snapped node has at least one usable edge. Nodes and edge
 * lists are parallel arrays filled by the constructor, and the queries leave them unchanged.
 */
#include "platform/kits/mapservice/MapServiceRoadGraph.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <tuple>

#include "platform/location/CLLocation.h"

namespace {
constexpr double kWalkingSpeed = 1.2;      // m/s
constexpr double kRoadSpeed = 40 / 3.6;    // 40 km/h
constexpr double kExpresswaySpeed = 80 / 3.6;
}  // namespace

MapServiceRoadGraph::MapServiceRoadGraph(const std::vector<MapServiceWay>& ways) : ways_(ways) {
  for (size_t w = 0; w < ways_.size(); ++w) {
    const auto& points = ways_[w].points;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      // Both indexes are taken before edges_ is touched, because nodeAt may grow it and move its
      // lists.
      const size_t a = nodeAt(points[i]), b = nodeAt(points[i + 1]);
      // A point repeated in a row would give an edge from a node to itself, so it is skipped.
      if (a == b) continue;
      const double metres = metresBetween(points[i], points[i + 1]);
      edges_[a].push_back({b, w, metres});
      edges_[b].push_back({a, w, metres});
    }
  }
}

// Ways join only where their coordinates are exactly equal; points a hair apart stay separate
// nodes. Every new node gets an empty edge list, which keeps edges_ the same length as nodes_. The
// linear scan makes building quadratic in the number of points.
size_t MapServiceRoadGraph::nodeAt(const MapServiceGeoPoint& point) {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].latitude == point.latitude && nodes_[i].longitude == point.longitude) return i;
  nodes_.push_back(point);
  edges_.emplace_back();
  return nodes_.size() - 1;
}

double MapServiceRoadGraph::metresBetween(const MapServiceGeoPoint& a, const MapServiceGeoPoint& b) {
  return CLLocationDistanceBetween({a.latitude, a.longitude}, {b.latitude, b.longitude});
}

double MapServiceRoadGraph::speed(MapServiceWayKind kind, const Cost& cost) {
  if (cost.mode == MapServiceTravelMode::Walking) return kind == MapServiceWayKind::Expressway ? 0 : kWalkingSpeed;
  switch (kind) {
    case MapServiceWayKind::Footway: return 0;
    case MapServiceWayKind::Expressway: return cost.avoidExpressways ? 0 : kExpresswaySpeed;
    case MapServiceWayKind::Road: return kRoadSpeed;
  }
  return 0;
}

// Only ways present in the graph count, so without usable expressways the bound drops to the road
// speed and the search estimate gets tighter.
double MapServiceRoadGraph::maxSpeed(const Cost& cost) const {
  double fastest = 0;
  for (const auto& way : ways_) fastest = std::max(fastest, speed(way.kind, cost));
  return fastest;
}

std::optional<size_t> MapServiceRoadGraph::nearestNode(const MapServiceGeoPoint& point, const Cost& cost) const {
  std::optional<size_t> nearest;
  double best = 0;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // A node touched by closed ways alone is passed over, however near: a walker is not snapped to
    // a point found only on an expressway.
    const bool open = std::any_of(edges_[i].begin(), edges_[i].end(),
                                  [&](const Edge& e) { return speed(ways_[e.way].kind, cost) > 0; });
    if (!open) continue;
    const double d = metresBetween(point, nodes_[i]);
    if (!nearest || d < best) nearest = i, best = d;
  }
  return nearest;
}

std::optional<MapServiceRoadGraph::Leg> MapServiceRoadGraph::shortestPath(size_t from, size_t to, const Cost& cost) const {
  if (from >= nodes_.size() || to >= nodes_.size()) return std::nullopt;
  const double fastest = maxSpeed(cost);
  // With no usable way the time estimate would divide by zero.
  if (cost.byTime && fastest <= 0) return std::nullopt;
  // Lower bound of the cost from a node to the goal.
  auto heuristic = [&](size_t n) {
    // For time, the straight distance at the fastest speed keeps the estimate a lower bound: 1000
    // m gives 45 s where 80 km/h is possible, 90 s where 40 km/h is the most.
    const double metres = metresBetween(nodes_[n], nodes_[to]);
    return cost.byTime ? metres / fastest : metres;
  };
  constexpr double kUnreached = std::numeric_limits<double>::infinity();
  std::vector<double> best(nodes_.size(), kUnreached);
  std::vector<size_t> cameFrom(nodes_.size(), nodes_.size()), wayFrom(nodes_.size(), 0);
  std::vector<bool> closed(nodes_.size(), false);
  // (estimate, node): the smallest estimate first, then the lower node.
  using Entry = std::tuple<double, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  best[from] = 0;
  open.push({heuristic(from), from});
  while (!open.empty()) {
    const auto [estimate, n] = open.top();
    open.pop();
    // A node is pushed again whenever its cost improves, so older entries for it remain queued and
    // are dropped here.
    if (closed[n]) continue;
    // Stopping when the goal is popped, not when it is first reached, lets a cheaper route found
    // meanwhile replace the first one.
    if (n == to) break;
    closed[n] = true;
    for (const auto& e : edges_[n]) {
      const double v = speed(ways_[e.way].kind, cost);
      if (v <= 0 || closed[e.to]) continue;
      const double g = best[n] + (cost.byTime ? e.metres / v : e.metres);
      if (g >= best[e.to]) continue;
      best[e.to] = g;
      cameFrom[e.to] = n;
      wayFrom[e.to] = e.way;
      open.push({g + heuristic(e.to), e.to});
    }
  }
  if (best[to] == kUnreached) return std::nullopt;
  Leg leg;
  // Follows the links back from the goal, then reverses. When from equals to, the loop does not
  // run and the leg is one node with no ways.
  for (size_t n = to; n != from; n = cameFrom[n]) {
    leg.nodes.push_back(n);
    leg.ways.push_back(wayFrom[n]);
  }
  leg.nodes.push_back(from);
  std::reverse(leg.nodes.begin(), leg.nodes.end());
  std::reverse(leg.ways.begin(), leg.ways.end());
  return leg;
}
