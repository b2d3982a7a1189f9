#include "plugins/location/VNClusterGrid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRadians = std::numbers::pi / 180;
// Cells a little larger than the bounds, so rounding never leaves a close centre out.
constexpr double kMargin = 1.000001;
}  // namespace

VNClusterGrid::VNClusterGrid(double distance)
    : distance_(distance), joins_(distance > 0), rowHeight_(0) {
  const double angle = distance / kCLLocationEarthRadius;  // the distance as an arc, radians
  // Any two points on the sphere are at most half a turn apart: one row serves a larger one.
  if (joins_ && angle < std::numbers::pi) rowHeight_ = angle * kMargin;
}

int64_t VNClusterGrid::rowOf(double latitude) const {
  return rowHeight_ > 0 ? static_cast<int64_t>(std::floor(latitude * kRadians / rowHeight_)) : 0;
}

const VNClusterGrid::Row& VNClusterGrid::row(int64_t index) const {
  auto [it, added] = rows_.try_emplace(index);
  if (!added) return it->second;
  Row& row = it->second;
  if (rowHeight_ <= 0) return row;
  // The haversine: sin²(d/2) ≥ cos φ1 cos φ2 sin²(Δλ/2), so a centre closer than the distance
  // is within 2 asin(sin(d/2) / cos φ) in longitude, φ the highest latitude of this row and
  // its neighbours (where a point and the centres it is compared with lie).
  const double edge = std::max(std::abs(static_cast<double>(index - 1)), std::abs(static_cast<double>(index + 2))) *
                      rowHeight_;
  const double cosLatitude = edge < std::numbers::pi / 2 ? std::cos(edge) : 0;
  const double s = std::sin(distance_ / kCLLocationEarthRadius / 2) / cosLatitude;
  if (!(cosLatitude > 0) || !(s < 1)) return row;
  const double span = 2 * std::asin(s) * kMargin;
  row.columns = std::max<int64_t>(1, static_cast<int64_t>(std::floor(2 * std::numbers::pi / span)));
  row.columnWidth = 2 * std::numbers::pi / static_cast<double>(row.columns);
  return row;
}

int64_t VNClusterGrid::columnOf(const Row& row, double longitude) const {
  if (row.columns == 1) return 0;
  // Longitude wraps: the first and the last column are neighbours.
  double lambda = longitude * kRadians;
  if (!(lambda >= -std::numbers::pi && lambda < std::numbers::pi)) lambda = std::remainder(lambda, 2 * std::numbers::pi);
  lambda += std::numbers::pi;
  const int64_t column = static_cast<int64_t>(std::floor(lambda / row.columnWidth));
  return std::clamp<int64_t>(column, 0, row.columns - 1);
}

uint64_t VNClusterGrid::key(int64_t row, int64_t column) {
  return (static_cast<uint64_t>(row) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(column));
}

int64_t VNClusterGrid::firstWithin(CLLocationCoordinate2D point,
                                   const std::vector<CLLocationCoordinate2D>& centres) const {
  if (!joins_ || !std::isfinite(point.latitude) || !std::isfinite(point.longitude)) return -1;
  // The centres of the cells around the point, tried from the lowest index up: the first
  // close enough is the answer.
  candidates_.clear();
  const int64_t r0 = rowOf(point.latitude);
  for (int64_t r = r0 - 1; r <= r0 + 1; ++r) {
    if (rowHeight_ <= 0 && r != r0) continue;
    const Row& rw = row(r);
    const int64_t c0 = columnOf(rw, point.longitude);
    const int64_t span = std::min<int64_t>(rw.columns, 3);
    for (int64_t k = 0; k < span; ++k) {
      const int64_t c = span == 3 ? ((c0 - 1 + k) % rw.columns + rw.columns) % rw.columns : k;
      auto cell = cells_.find(key(r, c));
      if (cell != cells_.end()) candidates_.insert(candidates_.end(), cell->second.begin(), cell->second.end());
    }
  }
  std::sort(candidates_.begin(), candidates_.end());
  for (int32_t index : candidates_)
    if (CLLocationDistanceBetween(point, centres[index]) < distance_) return index;
  return -1;
}

void VNClusterGrid::add(int32_t index, CLLocationCoordinate2D centre) {
  if (!joins_ || !std::isfinite(centre.latitude) || !std::isfinite(centre.longitude)) return;
  const int64_t r = rowOf(centre.latitude);
  cells_[key(r, columnOf(row(r), centre.longitude))].push_back(index);
}

void VNClusterGrid::move(int32_t index, CLLocationCoordinate2D from, CLLocationCoordinate2D to) {
  if (!joins_) return;
  const int64_t rFrom = rowOf(from.latitude), rTo = rowOf(to.latitude);
  const uint64_t oldKey = key(rFrom, columnOf(row(rFrom), from.longitude));
  const uint64_t newKey = key(rTo, columnOf(row(rTo), to.longitude));
  if (oldKey == newKey) return;
  auto& old = cells_[oldKey];
  if (auto it = std::find(old.begin(), old.end(), index); it != old.end()) {
    *it = old.back();
    old.pop_back();
  }
  cells_[newKey].push_back(index);
}

namespace {
// Room for the rounding of the exact distance against these bounds, relative and in metres.
constexpr double kBoundSlack = 1e-6;
constexpr double kBoundSlackMetres = 1e-6;

bool plainLatitudes(const BoundingBox& box) {
  return box.minX >= -90 && box.maxX <= 90 && box.minX <= box.maxX && std::isfinite(box.minY) &&
         std::isfinite(box.maxY) && box.minY <= box.maxY;
}

double squaredSine(double halfAngle) {
  const double s = std::sin(halfAngle);
  return s * s;
}

// The haversine's angle for h, as metres.
double metresOf(double h) { return 2 * kCLLocationEarthRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))); }
}  // namespace

// sin²(Δφ/2) + cos φ1 cos φ2 sin²(Δλ/2) grows with |Δφ| up to half a turn, with the cosines
// and with |Δλ| up to half a turn, so the box's extremes bound it from either side.
double VNClusterGrid::farthestWithin(const BoundingBox& box) { return farthestBetween(box, box); }

double VNClusterGrid::farthestBetween(const BoundingBox& a, const BoundingBox& b) {
  if (!plainLatitudes(a) || !plainLatitudes(b)) return INFINITY;
  const double dPhi = std::max(a.maxX - b.minX, b.maxX - a.minX) * kRadians;
  const double dLambda = std::max(a.maxY - b.minY, b.maxY - a.minY) * kRadians;
  const auto cosMax = [](const BoundingBox& box) {
    return box.minX <= 0 && box.maxX >= 0 ? 1 : std::cos(std::min(std::abs(box.minX), std::abs(box.maxX)) * kRadians);
  };
  const double lambdaTerm = dLambda < std::numbers::pi ? squaredSine(dLambda / 2) : 1;
  return metresOf(squaredSine(std::min(dPhi, std::numbers::pi) / 2) + cosMax(a) * cosMax(b) * lambdaTerm);
}

double VNClusterGrid::nearestTo(CLLocationCoordinate2D point, const BoundingBox& box) {
  if (!plainLatitudes(box) || !(point.latitude >= -90 && point.latitude <= 90) || !std::isfinite(point.longitude))
    return 0;
  const double dPhi = std::max({0.0, box.minX - point.latitude, point.latitude - box.maxX}) * kRadians;
  const double nearLambda = std::max({0.0, box.minY - point.longitude, point.longitude - box.maxY}) * kRadians;
  const double farLambda =
      std::max(std::abs(point.longitude - box.minY), std::abs(point.longitude - box.maxY)) * kRadians;
  double lambdaTerm = 0;  // past half a turn the sine comes down again: no bound from longitude
  if (farLambda <= std::numbers::pi) {
    const double cosMin = std::max(0.0, std::cos(std::max(std::abs(box.minX), std::abs(box.maxX)) * kRadians));
    lambdaTerm = std::max(0.0, std::cos(point.latitude * kRadians)) * cosMin * squaredSine(nearLambda / 2);
  }
  return metresOf(squaredSine(dPhi / 2) + lambdaTerm);
}

bool VNClusterGrid::surelyJoins(double farthest) const {
  return joins_ && farthest * (1 + kBoundSlack) + kBoundSlackMetres < distance_;
}

bool VNClusterGrid::surelyApart(double nearest) const {
  return !joins_ || nearest * (1 - kBoundSlack) - kBoundSlackMetres >= distance_;
}

bool VNClusterGrid::noneNearBefore(int64_t limit, const BoundingBox& box,
                                   const std::vector<CLLocationCoordinate2D>& centres) const {
  if (!joins_ || limit <= 0) return true;
  // Columns follow the longitude only inside one turn, off the date line itself (where the
  // radians may round onto the next turn); rows and columns must stay few.
  if (!plainLatitudes(box) || box.minY <= -179.999 || box.maxY >= 179.999) return false;
  constexpr int64_t kMostCells = 64;
  const int64_t r0 = rowOf(box.minX), r1 = rowOf(box.maxX);
  const int64_t firstRow = rowHeight_ > 0 ? r0 - 1 : 0, lastRow = rowHeight_ > 0 ? r1 + 1 : 0;
  if (lastRow - firstRow + 1 > 8) return false;
  int64_t cellsSeen = 0;
  // Every point of the box looks in its row and the next ones, in its column and the next
  // ones (as firstWithin does): the box looks in all of those.
  for (int64_t r = firstRow; r <= lastRow; ++r) {
    const Row& rw = row(r);
    int64_t c0 = 0, c1 = rw.columns - 1;
    if (rw.columns > 1) {
      c0 = columnOf(rw, box.minY) - 1, c1 = columnOf(rw, box.maxY) + 1;
      if (c1 - c0 < 2) return false;
      if (c1 - c0 + 1 >= rw.columns) c0 = 0, c1 = rw.columns - 1;
    }
    cellsSeen += c1 - c0 + 1;
    if (cellsSeen > kMostCells) return false;
    for (int64_t c = c0; c <= c1; ++c) {
      auto cell = cells_.find(key(r, (c % rw.columns + rw.columns) % rw.columns));
      if (cell == cells_.end()) continue;
      for (int32_t index : cell->second)
        if (index < limit && !surelyApart(nearestTo(centres[static_cast<size_t>(index)], box))) return false;
    }
  }
  return true;
}
