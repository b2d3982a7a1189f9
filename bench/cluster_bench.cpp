// Marker clustering beside the npm package supercluster (9.1.0, under node), on the same
// points and viewports: 100,000 and 1,000,000 markers of a city (see ClusterBenchPoints),
// our tree build against its load, and the 16 viewport queries of zoom levels 3 to 18
// (390 × 844 points, grid 60) against getClusters on the same boxes with the same radius
// (60 points on 256-point tiles). Each side runs in a process of its own, so the peak memory
// is that side's alone; the times are measured inside those processes, without start-up.
// Our markers carry no model, as the peer's features carry empty properties.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "bench/ClusterBenchPoints.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNCoordinateQuadTree.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
const std::string kPeerFolder = std::string(VEXO_SOURCE_DIR) + "/bench/cluster";

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The child that times our side: {"build": s, "queries": [s...], "clusters": [n...]}.
int runOurs(const std::string& pointsFile, const std::string& answerFile) {
  const auto points = readClusterBenchPoints(pointsFile);
  std::vector<std::shared_ptr<VNAMapMarker>> markers;
  markers.reserve(points.size());
  for (const auto& p : points) {
    auto m = std::make_shared<VNAMapMarker>();
    m->setCoordinate({p.latitude, p.longitude});
    markers.push_back(std::move(m));
  }
  VNCoordinateQuadTree tree;
  auto start = std::chrono::steady_clock::now();
  tree.buildTreeWithMarkers(markers);
  json answer = {{"build", seconds(start)}, {"queries", json::array()}, {"clusters", json::array()}};
  for (const auto& v : clusterBenchViewports()) {
    start = std::chrono::steady_clock::now();
    const auto clusters = tree.clusteredAnnotationsWithinMapRect(v.rect, v.distance, v.zoom);
    answer["queries"].push_back(seconds(start));
    answer["clusters"].push_back(clusters.size());
  }
  std::ofstream(answerFile) << answer.dump();
  return 0;
}

struct Side {
  std::vector<double> build, queries;
  std::vector<std::vector<double>> perZoom;
  json clusters;
  int64_t peak = 0;
  bool failed = false;
};

void runSide(const std::string& command, const std::string& answerFile, Side& side) {
  if (side.failed) return;
  fs::remove(answerFile);
  int64_t peak = 0;
  json answer;
  if (benchRunCommand(command, peak)) answer = json::parse(std::ifstream(answerFile), nullptr, false);
  if (!answer.is_object() || !answer["queries"].is_array()) {
    side.failed = true;
    return;
  }
  side.build.push_back(answer["build"].get<double>());
  double total = 0;
  side.perZoom.resize(answer["queries"].size());
  for (size_t i = 0; i < answer["queries"].size(); ++i) {
    total += answer["queries"][i].get<double>();
    side.perZoom[i].push_back(answer["queries"][i].get<double>());
  }
  side.queries.push_back(total);
  side.clusters = answer["clusters"];
  side.peak = std::max(side.peak, peak);
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / (1024 * 1024));
  return text;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--ours") return runOurs(argv[2], argv[3]);

  BenchScratch scratch;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const bool peer = benchHasTool("node") && fs::exists(kPeerFolder + "/node_modules/supercluster/package.json");
  if (!peer) std::fprintf(stderr, "cluster: supercluster not installed (scripts/bench installs it); ours only\n");

  json viewports = json::array();
  for (const auto& v : clusterBenchViewports())
    viewports.push_back({{"zoom", v.zoom}, {"bbox", {v.west, v.south, v.east, v.north}}});
  std::ofstream(scratch.file("viewports.json")) << viewports.dump();

  for (int64_t count : {100000, 1000000}) {
    const std::string points = scratch.file("points-" + std::to_string(count) + ".bin");
    writeClusterBenchPoints(points, clusterBenchPoints(count));
    const std::string oursAnswer = scratch.file("ours.json"), theirsAnswer = scratch.file("theirs.json");
    const std::string oursCommand = benchQuoted(self) + " --ours " + benchQuoted(points) + " " + benchQuoted(oursAnswer);
    const std::string theirsCommand = "node " + benchQuoted(kPeerFolder + "/supercluster_run.mjs") + " " +
                                      benchQuoted(points) + " " + benchQuoted(scratch.file("viewports.json")) + " " +
                                      benchQuoted(theirsAnswer);
    Side ours, theirs;
    theirs.failed = !peer;
    for (int round = 0; round < benchRounds(); ++round) {
      runSide(oursCommand, oursAnswer, ours);
      runSide(theirsCommand, theirsAnswer, theirs);
    }
    const std::string label = "cluster " + std::to_string(count / 1000) + "k markers: ";
    const std::string name = "supercluster 9.1.0";
    benchRow(label + "build the tree", {ours.failed ? -1 : median(ours.build), theirs.failed ? -1 : median(theirs.build)},
             name + " load");
    benchRow(label + "16 viewports, zoom 3-18",
             {ours.failed ? -1 : median(ours.queries), theirs.failed ? -1 : median(theirs.queries)},
             name + " getClusters");
    // The peer clusters every zoom level as it loads; we cluster each viewport as it is asked
    // for (the centres depend on the rectangle): a session's whole cost is the fair figure.
    const auto sum = [](const Side& side) {
      return side.failed ? -1 : median(side.build) + median(side.queries);
    };
    benchRow(label + "build and 16 viewports", {sum(ours), sum(theirs)}, name + " load and getClusters");
    benchValueRow(label + "peak memory", ours.failed ? "failed" : megabytes(ours.peak),
                  ours.failed ? -1 : static_cast<double>(ours.peak), theirs.failed ? "" : name + " " + megabytes(theirs.peak),
                  theirs.failed ? -1 : static_cast<double>(theirs.peak));
    // Per zoom, for people: median times and the clusters each side found.
    for (size_t i = 0; i < ours.perZoom.size(); ++i) {
      const bool other = !theirs.failed && i < theirs.perZoom.size();
      std::fprintf(stderr, "cluster %lldk zoom %2zu: ours %s (%s clusters)", static_cast<long long>(count / 1000),
                   i + 3, benchDuration(median(ours.perZoom[i])).c_str(), ours.clusters[i].dump().c_str());
      if (other)
        std::fprintf(stderr, ", supercluster %s (%s clusters)", benchDuration(median(theirs.perZoom[i])).c_str(),
                     theirs.clusters[i].dump().c_str());
      std::fprintf(stderr, "\n");
    }
  }
  return 0;
}
