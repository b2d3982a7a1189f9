/*
 * Answers driving, walking and bus requests over one world. Driving and walking snap both ends to
 * the road graph, search it, and turn the node route into steps with texts, distances and
 * durations. Transit reuses that walking search to reach and leave bus stops, tries every boarding
 * and alighting pair of each line in both directions, and ranks the best plan of each line.
 * Distances are in metres and durations in seconds, rounded to whole numbers as results are filled
 * in.
 */
#include "platform/kits/mapservice/MapServiceRoutePlanner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <fmt/format.h>

namespace {
using Cost = MapServiceRoadGraph::Cost;

constexpr double kBusSpeed = 20 / 3.6;  // m/s, stops included
constexpr int64_t kBusWait = 60;        // seconds at the first stop
constexpr int64_t kBusFare = 2;

// A run of points along one way; no way means the run does not follow the graph.
struct Stretch {
  std::optional<size_t> way;
  std::vector<MapServiceGeoPoint> points;
};

// Half a metre of tolerance absorbs tiny coordinate differences that would otherwise make
// near-empty steps.
bool samePoint(const MapServiceGeoPoint& a, const MapServiceGeoPoint& b) {
  return MapServiceRoadGraph::metresBetween(a, b) < 0.5;
}

double length(const std::vector<MapServiceGeoPoint>& points) {
  double metres = 0;
  for (size_t i = 1; i < points.size(); ++i) metres += MapServiceRoadGraph::metresBetween(points[i - 1], points[i]);
  return metres;
}

Cost drivingCost(int64_t strategy) {
  // 2 is the shortest way; 1 (no tolls) and 6 keep off the expressways.
  return {MapServiceTravelMode::Driving, strategy != 2, strategy == 1 || strategy == 6};
}

// Minimises metres; as there is a single walking speed, the shortest walk is also the quickest.
const Cost kWalkingCost{MapServiceTravelMode::Walking, false, false};
}  // namespace

MapServiceRoutePlanner::MapServiceRoutePlanner(const MapServiceWorld& world) : world_(world), graph_(world.ways()) {}

// Initial great-circle bearing, clockwise from north. atan2 answers from -180 to 180, so negative
// angles are shifted: due west comes out as -90 and becomes 270.
double MapServiceRoutePlanner::bearing(const MapServiceGeoPoint& from, const MapServiceGeoPoint& to) {
  constexpr double r = std::numbers::pi / 180;
  const double phi1 = from.latitude * r, phi2 = to.latitude * r, dLambda = (to.longitude - from.longitude) * r;
  const double y = std::sin(dLambda) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
  const double degrees = std::atan2(y, x) / r;
  return degrees < 0 ? degrees + 360 : degrees;
}

const char* MapServiceRoutePlanner::compassText(double bearing) {
  static const char* const texts[] = {"北", "东北", "东", "东南", "南", "西南", "西", "西北"};
  // Adding 22.5 centres each 45-degree sector on its direction: 350 gives floor(372.5 / 45) = 8,
  // which wraps to 0, north. The double modulo also keeps negative bearings in range: -45 gives
  // -1, then 7, northwest.
  const auto sector = static_cast<int64_t>(std::floor((bearing + 22.5) / 45));
  return texts[((sector % 8) + 8) % 8];
}

std::string MapServiceRoutePlanner::polylineText(const std::vector<MapServiceGeoPoint>& points) {
  std::string text;
  for (const auto& p : points) {
    if (!text.empty()) text += ';';
    // Longitude comes first, the reverse of the field order in the points.
    text += fmt::format("{:.6f},{:.6f}", p.longitude, p.latitude);
  }
  return text;
}

// Nothing is returned when either end has no usable node or no route joins them. Both ends at one
// node is still a path, possibly with no steps.
std::optional<MapServicePath> MapServiceRoutePlanner::path(const MapServiceGeoPoint& from, const MapServiceGeoPoint& to,
                                                           const Cost& cost) const {
  const auto start = graph_.nearestNode(from, cost), end = graph_.nearestNode(to, cost);
  if (!start || !end) return std::nullopt;
  const auto leg = graph_.shortestPath(*start, *end, cost);
  if (!leg) return std::nullopt;

  // The stretches of one way each; the walks to and from the graph join the first and last.
  std::vector<Stretch> stretches;
  auto append = [&](std::optional<size_t> way, const MapServiceGeoPoint& a, const MapServiceGeoPoint& b) {
    if (samePoint(a, b)) return;
    // A new stretch opens with the point where the way changes, so neighbouring stretches share
    // that point and each polyline is complete by itself.
    if (stretches.empty() || stretches.back().way != way) stretches.push_back({way, {a}});
    stretches.back().points.push_back(b);
  };
  // When both ends snap to the same node there is no way to borrow, and the two access pieces
  // merge into one nameless stretch, timed as a road.
  const std::optional<size_t> firstWay = leg->ways.empty() ? std::nullopt : std::optional(leg->ways.front());
  const std::optional<size_t> lastWay = leg->ways.empty() ? std::nullopt : std::optional(leg->ways.back());
  append(firstWay, from, graph_.node(leg->nodes.front()));
  for (size_t i = 0; i < leg->ways.size(); ++i)
    append(leg->ways[i], graph_.node(leg->nodes[i]), graph_.node(leg->nodes[i + 1]));
  append(lastWay, graph_.node(leg->nodes.back()), to);

  const bool walking = cost.mode == MapServiceTravelMode::Walking;
  MapServicePath path;
  std::vector<MapServiceGeoPoint> line;
  for (const auto& stretch : stretches) {
    MapServiceStep step;
    const double metres = length(stretch.points);
    const auto kind = stretch.way ? graph_.ways()[*stretch.way].kind : MapServiceWayKind::Road;
    const double speed = MapServiceRoadGraph::speed(kind, cost);
    step.road = stretch.way ? graph_.ways()[*stretch.way].name : std::string();
    // The direction runs from the stretch's first point to its last, so bends between them do not
    // show.
    step.orientation = compassText(bearing(stretch.points.front(), stretch.points.back()));
    step.distance = std::llround(metres);
    step.duration = speed > 0 ? std::llround(metres / speed) : 0;
    // A named road gives "沿世纪大道向东行驶120米"; without a name the text starts at "向东".
    step.instruction = (step.road.empty() ? std::string() : "沿" + step.road) + "向" + step.orientation +
                       (walking ? "步行" : "行驶") + std::to_string(step.distance) + "米";
    step.polyline = polylineText(stretch.points);
    // Totals add the rounded step values, so they agree exactly with the steps listed.
    path.distance += step.distance;
    path.duration += step.duration;
    for (const auto& p : stretch.points)
      if (line.empty() || !samePoint(line.back(), p)) line.push_back(p);
    path.steps.push_back(std::move(step));
  }
  path.polyline = polylineText(line);
  return path;
}

MapServiceRouteSearchResponse MapServiceRoutePlanner::driving(const MapServiceDrivingCalRouteSearchRequest& request) const {
  MapServiceRouteSearchResponse response;
  if (!request.origin || !request.destination) return response;
  auto found = path(*request.origin, *request.destination, drivingCost(request.strategy));
  // The route is set before the result is checked: a response without a route means an end was
  // missing, while a route without paths means no way was found.
  response.route = MapServiceRoute{*request.origin, *request.destination, {}, {}};
  if (!found) return response;
  found->strategy = std::to_string(request.strategy);
  response.route->paths.push_back(std::move(*found));
  response.count = 1;
  return response;
}

MapServiceRouteSearchResponse MapServiceRoutePlanner::walking(const MapServiceWalkingRouteSearchRequest& request) const {
  MapServiceRouteSearchResponse response;
  if (!request.origin || !request.destination) return response;
  auto found = path(*request.origin, *request.destination, kWalkingCost);
  response.route = MapServiceRoute{*request.origin, *request.destination, {}, {}};
  if (!found) return response;
  response.route->paths.push_back(std::move(*found));
  response.count = 1;
  return response;
}

// Plans use a single bus line, with a walk at either end where needed. A missing end returns a
// response without a route; if no line can be reached, the route has no transits and the count is
// 0.
MapServiceRouteSearchResponse MapServiceRoutePlanner::transit(const MapServiceTransitRouteSearchRequest& request) const {
  MapServiceRouteSearchResponse response;
  if (!request.origin || !request.destination) return response;
  const MapServiceGeoPoint origin = *request.origin, destination = *request.destination;
  response.route = MapServiceRoute{origin, destination, {}, {}};

  // Walks between two positions, none needed when they are the same place.
  std::map<std::pair<double, double>, std::optional<MapServicePath>> toStop, fromStop;
  auto walk = [&](auto& cache, const MapServiceGeoPoint& a, const MapServiceGeoPoint& b, const MapServiceGeoPoint& stop) {
    auto key = std::make_pair(stop.latitude, stop.longitude);
    auto it = cache.find(key);
    // Failed walks are cached too, so an unreachable stop is searched once. A line of 10 stops has
    // 90 ordered pairs but needs at most 20 walks.
    if (it == cache.end())
      it = cache.emplace(key, samePoint(a, b) ? std::optional(MapServicePath{}) : path(a, b, kWalkingCost)).first;
    return it->second;
  };

  struct Plan {
    double score = 0;
    MapServiceTransit transit;
  };
  std::vector<Plan> plans;
  for (const auto& line : world_.busLines()) {
    std::optional<Plan> best;
    // The reversed copy serves the return direction, so below a ride always runs from a lower
    // index to a higher one.
    for (const bool forward : {true, false}) {
      auto stops = line.stops;
      if (!forward) std::reverse(stops.begin(), stops.end());
      for (size_t i = 0; i < stops.size(); ++i) {
        const auto first = walk(toStop, origin, stops[i].location, stops[i].location);
        if (!first) continue;
        for (size_t j = i + 1; j < stops.size(); ++j) {
          const auto last = walk(fromStop, stops[j].location, destination, stops[j].location);
          if (!last) continue;
          std::vector<MapServiceGeoPoint> ride;
          for (size_t k = i; k <= j; ++k) ride.push_back(stops[k].location);
          MapServiceBusLine bus;
          bus.name = line.name;
          bus.polyline = polylineText(ride);
          bus.departureStop = stops[i];
          bus.arrivalStop = stops[j];
          // The stops strictly between boarding and alighting; empty when the two are neighbours.
          bus.viaBusStops.assign(stops.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 stops.begin() + static_cast<std::ptrdiff_t>(j));
          bus.distance = std::llround(length(ride));
          // For 2000 m this is 360 s of riding plus the 60 s wait, 420 s. The length is measured
          // straight from stop to stop.
          bus.duration = std::llround(static_cast<double>(bus.distance) / kBusSpeed) + kBusWait;

          MapServiceTransit transit;
          transit.cost = kBusFare;
          transit.walkingDistance = first->distance + last->distance;
          transit.distance = transit.walkingDistance + bus.distance;
          transit.duration = first->duration + bus.duration + last->duration;
          MapServiceSegment boarding;
          if (!first->steps.empty())
            boarding.walking = MapServiceWalking{origin, stops[i].location, first->distance, first->duration, first->steps};
          // The bus is moved away here, so its distance and duration have to be read before this.
          boarding.buslines.push_back(std::move(bus));
          transit.segments.push_back(std::move(boarding));
          if (!last->steps.empty()) {
            MapServiceSegment alighting;
            alighting.walking = MapServiceWalking{stops[j].location, destination, last->distance, last->duration, last->steps};
            transit.segments.push_back(std::move(alighting));
          }
          // 3 walks least; the others (all plans cost one fare and no transfer) go fastest.
          const double score = request.strategy == 3
                                   ? static_cast<double>(transit.walkingDistance) * 1e6 + static_cast<double>(transit.duration)
                                   : static_cast<double>(transit.duration);
          // Strictly less, so on a tie the plan found first stays: the forward direction, then the
          // earlier boarding stop.
          if (!best || score < best->score) best = Plan{score, std::move(transit)};
        }
      }
    }
    if (best) plans.push_back(std::move(*best));
  }
  // Stable, so lines with equal scores keep the world's order and the answer is repeatable.
  std::stable_sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.score < b.score; });
  for (auto& plan : plans) response.route->transits.push_back(std::move(plan.transit));
  response.count = static_cast<int64_t>(response.route->transits.size());
  return response;
}
