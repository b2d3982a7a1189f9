/*
 * Builds the input that both sides of a clustering benchmark share: repeatable marker points,
 * their binary file form, and one viewport per zoom level. The generator starts from the same seed
 * on each call, so changing the number or order of its draws changes the points that follow.
 * Viewports are laid out in map points around the city centre, then turned into coordinates and a
 * grid distance in metres.
 */
#include "bench/ClusterBenchPoints.h"

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/location/MKGeometry.h"

namespace {
constexpr CLLocationCoordinate2D kCentre{39.9, 116.4};
constexpr double kViewportWidth = 390, kViewportHeight = 844, kGridSize = 60;

// Pseudo-random but repeatable.
struct Random {
  // Must not be zero: the shifts and xors below would then yield zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double uniform() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits over 2^53, which gives a value from 0 up to but not including 1.
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
  double normal() {
    // The floor keeps log away from zero, where it is minus infinity.
    const double u = std::max(uniform(), 1e-300), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }
};
}  // namespace

std::vector<ClusterBenchPoint> clusterBenchPoints(int64_t count) {
  static const ClusterBenchPoint hotSpots[] = {{39.9087, 116.3975}, {39.9990, 116.3260}, {39.9200, 116.4430},
                                               {39.8650, 116.3790}, {40.0640, 116.5880}, {39.9580, 116.2980},
                                               {39.8430, 116.5010}, {39.9330, 116.4550}};
  Random random;
  std::vector<ClusterBenchPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    // One draw picks the kind: about 60% city-wide, 30% hot spots, 10% the single address.
    const double kind = random.uniform();
    if (kind < 0.6) {  // anywhere in the city
      points.push_back({39.70 + 0.40 * random.uniform(), 116.10 + 0.60 * random.uniform()});
    } else if (kind < 0.9) {  // a hot spot, about 200 m across
      const auto& spot = hotSpots[static_cast<size_t>(random.uniform() * std::size(hotSpots)) % std::size(hotSpots)];
      points.push_back({spot.latitude + 0.002 * random.normal(), spot.longitude + 0.0025 * random.normal()});
    } else {  // one address
      points.push_back({39.9042, 116.4074});
    }
  }
  return points;
}

bool writeClusterBenchPoints(const std::string& path, const std::vector<ClusterBenchPoint>& points) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& p : points) {
    out.write(reinterpret_cast<const char*>(&p.latitude), sizeof p.latitude);
    out.write(reinterpret_cast<const char*>(&p.longitude), sizeof p.longitude);
  }
  return static_cast<bool>(out);
}

std::vector<ClusterBenchPoint> readClusterBenchPoints(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<ClusterBenchPoint> points;
  ClusterBenchPoint p;
  // A point cut short at the end of the file is dropped; a file that cannot be opened gives no
  // points.
  while (in.read(reinterpret_cast<char*>(&p.latitude), sizeof p.latitude) &&
         in.read(reinterpret_cast<char*>(&p.longitude), sizeof p.longitude))
    points.push_back(p);
  return points;
}

std::vector<ClusterBenchViewport> clusterBenchViewports() {
  std::vector<ClusterBenchViewport> viewports;
  const MKMapPoint mid = MKMapPointForCoordinate(kCentre);
  for (int zoom = 3; zoom <= 18; ++zoom) {
    // Zoom 20 is one map point per screen point; at zoom 18 it is 4, so the 390-point width spans
    // 1560.
    const double mapPointsPerPoint = std::exp2(20 - zoom);
    ClusterBenchViewport v;
    v.zoom = zoom;
    v.rect = {{mid.x - kViewportWidth / 2 * mapPointsPerPoint, mid.y - kViewportHeight / 2 * mapPointsPerPoint},
              kViewportWidth * mapPointsPerPoint, kViewportHeight * mapPointsPerPoint};
    const CLLocationCoordinate2D nw = MKCoordinateForMapPoint(v.rect.origin);
    // Map point y grows southwards, so origin plus size is the south-east corner.
    const CLLocationCoordinate2D se =
        MKCoordinateForMapPoint({v.rect.origin.x + v.rect.width, v.rect.origin.y + v.rect.height});
    v.west = nw.longitude, v.north = nw.latitude, v.east = se.longitude, v.south = se.latitude;
    // As the map view figures metres per point at its centre.
    const double metresPerPoint = 2 * std::numbers::pi * kCLLocationEarthRadius *
                                  std::cos(kCentre.latitude * std::numbers::pi / 180) / (256 * std::exp2(zoom));
    v.distance = kGridSize * metresPerPoint;
    viewports.push_back(v);
  }
  return viewports;
}
