#include "plugins/location/VNClusterWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNCoordinateSum.h"

namespace {
constexpr double kWalkRadians = std::numbers::pi / 180;
// Room for the rounding of the exact distance and of the bounds, relative and in metres.
constexpr double kWalkRelativeSlack = 1e-9;
constexpr double kWalkSlackMetres = 1e-6;

bool walkMeets(const BoundingBox& range, const BoundingBox& box) {
  return box.minX <= range.maxX && box.maxX >= range.minX && box.minY <= range.maxY && box.maxY >= range.minY;
}

bool walkHolds(const BoundingBox& range, const BoundingBox& box) {
  return range.minX <= box.minX && box.maxX <= range.maxX && range.minY <= box.minY && box.maxY <= range.maxY;
}

bool walkHolds(const BoundingBox& range, CLLocationCoordinate2D c) {
  return range.minX <= c.latitude && c.latitude <= range.maxX && range.minY <= c.longitude && c.longitude <= range.maxY;
}

// The haversine term sin²(d / 2R) of a distance; infinity past half a turn, where every pair
// of points is closer.
double haversineTermOf(double metres) {
  const double angle = metres / kCLLocationEarthRadius;
  if (!(angle < std::numbers::pi)) return INFINITY;
  const double s = std::sin(angle / 2);
  return s * s;
}

// sin y ≤ y, and y - y³/6 ≤ sin y for 0 ≤ y ≤ π/2.
double sineAtLeast(double y) { return y - y * y * y / 6; }

// Half the longitude difference in radians, brought within a half turn (the haversine's sine
// of it repeats every turn).
double halfLongitude(double from, double to) {
  double lambda = (to - from) * kWalkRadians;
  if (!(std::abs(lambda) <= std::numbers::pi)) lambda = std::remainder(lambda, 2 * std::numbers::pi);
  return std::abs(lambda) / 2;
}

bool isPlainLatitude(double latitude) { return latitude >= -90 && latitude <= 90; }

double latitudeCosine(double latitude) { return isPlainLatitude(latitude) ? std::max(0.0, std::cos(latitude * kWalkRadians)) : 0; }

// The cosine moves no faster than the angle: bounds on cos φ from the cosine at a latitude
// `near` degrees away.
double cosineAtMost(double cosine, double near) { return std::min(1.0, cosine + near * kWalkRadians); }
double cosineAtLeast(double cosine, double near) { return std::max(0.0, cosine - near * kWalkRadians); }

// A cluster's cosine is taken again once its centre has moved this far (degrees).
constexpr double kCosineDrift = 0.01;

double toDouble(VNCoordinateSum::Fixed value) {
  const auto high = static_cast<int64_t>(value >> 64);
  const auto low = static_cast<uint64_t>(value);
  return static_cast<double>(high) * 18446744073709551616.0 + static_cast<double>(low);
}
}  // namespace

VNClusterWalk::VNClusterWalk(const VNQuadTreeIndex& index, double distance)
    : index_(index), distance_(distance), bounds_(distance), joinBelow_(-1), apartFrom_(INFINITY),
      unscale_(std::ldexp(1.0, -index.exponent())) {
  if (!std::isnormal(unscale_) || !std::isnormal(1 / unscale_)) unscale_ = 0;
  if (distance > 0) {
    const double join = distance * (1 - kWalkRelativeSlack) - kWalkSlackMetres;
    joinBelow_ = join > 0 ? haversineTermOf(join) : -1;
    apartFrom_ = haversineTermOf(distance * (1 + kWalkRelativeSlack) + kWalkSlackMetres);
  }
}

void VNClusterWalk::visit(const BoundingBox& range) {
  const auto& nodes = index_.nodes();
  const auto& coordinates = index_.coordinates();
  for (uint32_t k = 0; k < nodes.size();) {
    while (!levels_.empty() && k >= levels_.back().next) leave();
    const VNQuadTreeIndex::Node& node = nodes[k];
    if (!walkMeets(range, node.box)) {
      k = node.next;
      continue;
    }
    enter(k);
    uint32_t from = node.begin;
    const bool inside = walkHolds(range, node.box);
    if (inside) {
      const Run run = joinWhole(k);
      if (run == Run::Whole) {
        leave();
        k = node.next;
        continue;
      }
      if (run == Run::FirstOnly) ++from;
    }
    for (uint32_t i = from; i < node.own; ++i)
      if (inside || walkHolds(range, coordinates[i])) join(i);
    ++k;  // the first child, or the next subtree when there is none
  }
  while (!levels_.empty()) leave();
}

VNClusterWalk::Clusters VNClusterWalk::finish() {
  for (size_t k = 0; k < objects_.size(); ++k) {
    VNClusterAnnotation& object = *objects_[k];
    Cluster& cluster = clusters_[k];
    if (cluster.count > 1) {  // a cluster of one stays where its marker is
      object.setCount(cluster.count);
      object.setCoordinate(exactCentre(k));
    }
    object.setMemberRuns(index_.markers(), std::move(cluster.runs));
  }
  return std::move(objects_);
}

// The node's list: the parent's clusters that may reach its box. A cluster left out is out of
// reach of every point below, so none of them joins it and it stays where it is meanwhile.
void VNClusterWalk::enter(uint32_t k) {
  const VNQuadTreeIndex::Node& node = index_.nodes()[k];
  const size_t parentBegin = levels_.empty() ? 0 : levels_.back().listBegin, parentEnd = lists_.size();
  for (size_t i = parentBegin; i < parentEnd; ++i)
    if (!apart(clusters_[lists_[i]], node)) lists_.push_back(lists_[i]);
  levels_.push_back({node.next, parentEnd, clusters_.size()});
}

// The clusters made below the node are in reach of the parent's box too.
void VNClusterWalk::leave() {
  const Level level = levels_.back();
  levels_.pop_back();
  lists_.resize(level.listBegin);
  if (!(distance_ > 0)) return;
  for (size_t c = level.createdBefore; c < clusters_.size(); ++c) lists_.push_back(static_cast<uint32_t>(c));
}

// The point-by-point step; the cluster the point is in.
size_t VNClusterWalk::join(uint32_t i) {
  const CLLocationCoordinate2D c = index_.coordinates()[i];
  const int64_t found = firstWithin(c);
  if (found >= 0) {
    const auto k = static_cast<size_t>(found);
    add(k, index_.fixed(i), 1);
    auto& runs = clusters_[k].runs;
    if (!runs.empty() && runs.back().second == i) ++runs.back().second;
    else runs.emplace_back(i, i + 1);
    return k;
  }
  const size_t k = clusters_.size();
  objects_.push_back(VNClusterAnnotation::initWithCoordinate((*index_.markers())[i]->coordinate(), 1));
  Cluster cluster;
  cluster.sum = index_.fixed(i);
  cluster.count = 1;
  cluster.centre = cluster.exact = c;
  cluster.exactKnown = true;
  cluster.cosLatitude = latitudeCosine(c.latitude);
  cluster.cosAt = c.latitude;
  cluster.runs.emplace_back(i, i + 1);
  clusters_.push_back(std::move(cluster));
  if (distance_ > 0) lists_.push_back(static_cast<uint32_t>(k));  // else no cluster takes another point
  return k;
}

int64_t VNClusterWalk::firstWithin(CLLocationCoordinate2D point) const {
  if (!(distance_ > 0)) return -1;
  const size_t begin = levels_.empty() ? 0 : levels_.back().listBegin;
  for (size_t i = begin; i < lists_.size(); ++i)
    if (within(point, lists_[i])) return lists_[i];
  return -1;
}

// CLLocationDistanceBetween(point, centre) < distance, from bounds on the haversine term
// sin²(Δφ/2) + cos φ1 cos φ2 sin²(Δλ/2) where they tell, else exactly.
bool VNClusterWalk::within(CLLocationCoordinate2D point, size_t k) const {
  const Cluster& cluster = clusters_[k];
  if (isPlainLatitude(point.latitude) && isPlainLatitude(cluster.centre.latitude)) {
    const double y1 = std::abs(point.latitude - cluster.centre.latitude) * kWalkRadians / 2;
    const double s1 = sineAtLeast(y1);
    if (s1 * s1 >= apartFrom_) return false;  // most centres in a list are a latitude away
    const double y2 = halfLongitude(cluster.centre.longitude, point.longitude);
    const double fromPoint = std::abs(point.latitude - cluster.cosAt);
    const double fromCentre = std::abs(cluster.centre.latitude - cluster.cosAt);
    const double most = cosineAtMost(cluster.cosLatitude, fromPoint) * cosineAtMost(cluster.cosLatitude, fromCentre);
    if (y1 * y1 + most * y2 * y2 < joinBelow_) return true;
    const double least =
        cosineAtLeast(cluster.cosLatitude, fromPoint) * cosineAtLeast(cluster.cosLatitude, fromCentre);
    const double s2 = sineAtLeast(y2);
    if (s1 * s1 + least * s2 * s2 >= apartFrom_) return false;
  }
  return CLLocationDistanceBetween(point, exactCentre(k)) < distance_;
}

// Whether no point of the node's box is within the distance of the cluster's centre (at most
// its latitude gap and longitude gap to the box, at least the cosines).
bool VNClusterWalk::apart(const Cluster& cluster, const VNQuadTreeIndex::Node& node) const {
  if (!(distance_ > 0)) return true;
  const CLLocationCoordinate2D at = cluster.centre;
  const BoundingBox& box = node.box;
  if (!isPlainLatitude(at.latitude) || !isPlainLatitude(box.minX) || !isPlainLatitude(box.maxX)) return false;
  const double gapX = std::max(0.0, std::max(box.minX - at.latitude, at.latitude - box.maxX));
  const double s1 = sineAtLeast(gapX * kWalkRadians / 2);
  if (s1 * s1 >= apartFrom_) return true;
  // Longitudes within one turn: the gap the short way round, at most half a turn.
  if (!(at.longitude >= -180 && at.longitude <= 180 && box.minY >= -180 && box.maxY <= 180)) return false;
  double gapY = 0;
  if (at.longitude < box.minY) gapY = std::min(box.minY - at.longitude, at.longitude + 360 - box.maxY);
  else if (at.longitude > box.maxY) gapY = std::min(at.longitude - box.maxY, box.minY + 360 - at.longitude);
  const double s2 = sineAtLeast(std::min(gapY, 180.0) * kWalkRadians / 2);
  const double cosCentre = cosineAtLeast(cluster.cosLatitude, std::abs(at.latitude - cluster.cosAt));
  return s1 * s1 + cosCentre * node.cosLatitude * s2 * s2 >= apartFrom_;
}

void VNClusterWalk::add(size_t k, const VNQuadTreeIndex::Sum& sum, int64_t count) {
  Cluster& cluster = clusters_[k];
  cluster.sum.latitude += sum.latitude;
  cluster.sum.longitude += sum.longitude;
  cluster.count += count;
  // Converted and divided with a few roundings: a few units in the last place off the mean.
  const auto n = static_cast<double>(cluster.count);
  if (unscale_ > 0) {
    cluster.centre = {toDouble(cluster.sum.latitude) / n * unscale_, toDouble(cluster.sum.longitude) / n * unscale_};
  } else {
    const int exponent = index_.exponent();
    cluster.centre = {std::ldexp(toDouble(cluster.sum.latitude) / n, -exponent),
                      std::ldexp(toDouble(cluster.sum.longitude) / n, -exponent)};
  }
  if (!(std::abs(cluster.centre.latitude - cluster.cosAt) < kCosineDrift)) {
    cluster.cosLatitude = latitudeCosine(cluster.centre.latitude);
    cluster.cosAt = cluster.centre.latitude;
  }
  cluster.exactKnown = false;
}

CLLocationCoordinate2D VNClusterWalk::exactCentre(size_t k) const {
  Cluster& cluster = clusters_[k];
  if (!cluster.exactKnown) {
    const int exponent = index_.exponent();
    cluster.exact = {VNCoordinateSum::mean(cluster.sum.latitude, cluster.count, exponent),
                     VNCoordinateSum::mean(cluster.sum.longitude, cluster.count, exponent)};
    cluster.exactKnown = true;
  }
  return cluster.exact;
}

// Node k lies wholly in the range. Its first point takes its step; when the bounds show that
// every later point of the subtree would then find the same cluster first (it stays strictly
// closer than the distance wherever the centre moves among them, and no earlier cluster is in
// reach of the box), they all join it at once. Whole, the first point only, or nothing.
VNClusterWalk::Run VNClusterWalk::joinWhole(uint32_t k) {
  const VNQuadTreeIndex::Node& node = index_.nodes()[k];
  // No test of the box's own size first: a box wider than the distance still joins a cluster
  // of many members whose centre stays put in reach of all of it.
  if (node.end - node.begin < 2 || !(distance_ > 0)) return Run::Untried;
  const size_t c = join(node.begin);
  // The node's list holds every cluster in reach of its box, in creation order.
  if (lists_[levels_.back().listBegin] != c) return Run::FirstOnly;
  // After j more points the centre is (n × at + their sum) / (n + j): at weighted at least
  // n / (n + m) against a mean of points of the box, for the m points still to join. So it
  // stays in the box between `at` and the box drawn that far towards it, but for rounding:
  // every centre is the exact mean rounded once. Every point of the box must be strictly
  // closer than the distance to every centre there.
  const CLLocationCoordinate2D at = clusters_[c].centre;
  const double n = static_cast<double>(clusters_[c].count), m = static_cast<double>(node.end - node.begin - 1);
  const double w = n / (n + m);
  const double slack = 1e-12 + 1e-13 * (node.end - node.begin);
  const auto toward = [w](double from, double to) { return w * from + (1 - w) * to; };
  const BoundingBox reach = {std::min(at.latitude, toward(at.latitude, node.box.minX)) - slack,
                             std::min(at.longitude, toward(at.longitude, node.box.minY)) - slack,
                             std::max(at.latitude, toward(at.latitude, node.box.maxX)) + slack,
                             std::max(at.longitude, toward(at.longitude, node.box.maxY)) + slack};
  if (!bounds_.surelyJoins(VNClusterBounds::farthestTermBetween(node.box, reach))) return Run::FirstOnly;
  // The rest of the subtree: its sum less the first point's.
  const VNQuadTreeIndex::Sum whole = index_.sums()[k], first = index_.fixed(node.begin);
  add(c, {whole.latitude - first.latitude, whole.longitude - first.longitude},
      static_cast<int64_t>(node.end - node.begin - 1));
  auto& runs = clusters_[c].runs;
  if (runs.back().second == node.begin + 1) runs.back().second = node.end;
  else runs.emplace_back(node.begin + 1, node.end);
  return Run::Whole;
}
