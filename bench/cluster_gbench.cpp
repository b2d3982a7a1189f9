// Google Benchmarks of the marker tree: the build of 100,000 and 1,000,000 city markers
// (ClusterBenchPoints), and the viewport clustering at zoom levels 3, 8 to 16 and 18 over
// 1,000,000 of them. Beside cluster_bench, which sets them against a peer.
#include <map>

#include <benchmark/benchmark.h>

#include "bench/ClusterBenchPoints.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNCoordinateQuadTree.h"

namespace {
// Each count's list is made once and kept for the whole run, since the library may call a
// benchmark several times while it settles the iteration count. A std::map never moves its values,
// so a reference returned for 100,000 stays good after 1,000,000 is added.
const std::vector<std::shared_ptr<VNAMapMarker>>& markers(int64_t count) {
  static std::map<int64_t, std::vector<std::shared_ptr<VNAMapMarker>>> made;
  auto& list = made[count];
  if (list.empty())
    for (const auto& p : clusterBenchPoints(count)) {
      auto m = std::make_shared<VNAMapMarker>();
      m->setCoordinate({p.latitude, p.longitude});
      list.push_back(std::move(m));
    }
  return list;
}

void BuildTree(benchmark::State& state) {
  const auto& list = markers(state.range(0));
  for (auto _ : state) {
    // A fresh tree each pass; its destruction at the end of the pass is timed too, while making
    // the markers above is not.
    VNCoordinateQuadTree tree;
    tree.buildTreeWithMarkers(list);
    benchmark::DoNotOptimize(tree.empty());
  }
  // Passes times markers, so the reported rate is markers per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BuildTree)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ClusterViewport(benchmark::State& state) {
  // Shared by every zoom level and built before the timed loop, so only the first call pays for
  // it.
  static VNCoordinateQuadTree tree;
  if (tree.empty()) tree.buildTreeWithMarkers(markers(1000000));
  const int zoom = static_cast<int>(state.range(0));
  ClusterBenchViewport viewport;
  // A zoom with no match would leave the viewport as default-constructed.
  for (const auto& v : clusterBenchViewports())
    if (v.zoom == zoom) viewport = v;
  size_t clusters = 0;
  for (auto _ : state) clusters = tree.clusteredAnnotationsWithinMapRect(viewport.rect, viewport.distance, zoom).size();
  state.counters["clusters"] = static_cast<double>(clusters);
}
BENCHMARK(ClusterViewport)->Arg(3)->DenseRange(8, 16)->Arg(18)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
