#pragma once
// The clustering benchmarks' points and viewports: a city's markers (spread over the city,
// crowded in a few hot spots, and many at one coordinate), written as little-endian pairs of
// 64-bit floats (latitude, longitude) that both sides read; and the viewports of a phone's
// 390 × 844-point map over the city at zoom levels 3 to 18 with a 60-point cluster grid.
// Plain functions; main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kits/mapservice/MapServiceMapView.h"

struct ClusterBenchPoint {
  double latitude = 0;
  double longitude = 0;
};

struct ClusterBenchViewport {
  int zoom = 0;
  MapServiceMapRect rect;
  double west = 0, south = 0, east = 0, north = 0;  // the rectangle's coordinates
  double distance = 0;                              // metres: 60 points at this zoom
};

// The same points for the same count, every run.
std::vector<ClusterBenchPoint> clusterBenchPoints(int64_t count);
bool writeClusterBenchPoints(const std::string& path, const std::vector<ClusterBenchPoint>& points);
std::vector<ClusterBenchPoint> readClusterBenchPoints(const std::string& path);
std::vector<ClusterBenchViewport> clusterBenchViewports();
