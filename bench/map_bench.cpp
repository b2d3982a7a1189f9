// The map component's markers through vexo-app, as a native page makes them: 100,000 markers
// given to addMarkers (each a marker on the map), 100,000 clustering markers added and
// clustered, and one re-clustering of those after a zoom; and the maps feature's markers on a
// web page's map, put on and taken off one call each. Each is set against a goal. The
// same page with an empty list (or without the zooms) runs interleaved and is taken off, so
// the figures are the markers' own cost, the page's making and passing them included.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"

using json = nlohmann::json;

namespace {
constexpr int kMarkers = 100000;
// Enough zooms that their cost stands clear of the two runs' own spread.
constexpr int kZooms = 200;

// The pages' markers come from r(), one seeded generator, so every run places the same ones.
constexpr const char* kRandom =
    "var s = 7; function r() { s = (s * 1103515245 + 12345) % 2147483648; return s / 2147483648; }";

// A native page with a map, given `count` markers of a city in one addMarkers call, then
// `zooms` changes of its zoom level, each a line of its own.
void writeLines(const std::string& path, int count, bool cluster, int zooms) {
  std::ofstream out(path);
  const auto line = [&](const json& j) { out << j.dump() << "\n"; };
  line({{"page", "p1"},
        {"eval", "__vexoBridge.exec('UI', 'NWindow', ['w1', ['', {}]]); __vexoBridge.exec('UI', 'show', ['w1', ['none', 0]]);"}});
  line({{"advance", 0.1}});
  line({{"nativePage", "w1"}});
  line({{"page", "w1"},
        {"eval", "var n = __vexoNativePage;"
                 "n.createElement('map', {ref: 'm', styles: {width: 750, height: 1500},"
                 "  attributes: {latitude: 39.9, longitude: 116.4, scale: 11}});"}});
  line({{"advance", 0.2}});
  line({{"page", "w1"},
        {"eval", std::string(kRandom) + "var ms = [];"
                 "for (var i = 0; i < " + std::to_string(count) + "; i++)"
                 "  ms.push({id: i + 1, latitude: 39.7 + 0.4 * r(), longitude: 116.1 + 0.6 * r(), joinCluster: " +
                 (cluster ? "true" : "false") + "});"
                 "n.callComponentMethod('m', 'addMarkers', {markers: ms, clear: true}, function (r) {"
                 "  console.log(JSON.stringify(r)); });"}});
  line({{"advance", 0.1}});
  for (int z = 0; z < zooms; ++z) {
    line({{"page", "w1"}, {"eval", "n.updateAttributes('m', {scale: " + std::to_string(12 + z % 4) + "});"}});
    line({{"advance", 0.2}});
  }
}
// A web page with a maps-feature map view, given `count` markers one call each (made, then put
// on the map), then, when `remove`, taking them off again one call each, in the order added.
void writeFeatureLines(const std::string& path, int count, bool remove) {
  std::ofstream out(path);
  const auto line = [&](const json& j) { out << j.dump() << "\n"; };
  const auto exec = [](const std::string& action, const std::string& args) {
    return "__vexoBridge.exec('Maps', '" + action + "', " + args + ");";
  };
  line({{"page", "p1"}, {"eval", exec("createObject", "['m1', 'mapview', [{}, 0, 0, 375, 667]]")}});
  line({{"advance", 0.1}});
  line({{"page", "p1"},
        {"eval", std::string(kRandom) +
                 "for (var i = 0; i < " + std::to_string(count) + "; i++) {"
                 "  var k = 'k' + i, p = {longitude: 116.1 + 0.6 * r(), latitude: 39.7 + 0.4 * r()};" +
                 exec("createObject", "[k, 'marker', [p]]") + exec("updateObject", "['m1', ['addOverlay', [k]]]") + "}"}});
  line({{"advance", 0.1}});
  if (remove) {
    line({{"page", "p1"},
          {"eval", "for (var i = 0; i < " + std::to_string(count) + "; i++) " +
                   exec("updateObject", "['m1', ['removeOverlay', ['k' + i]]]")}});
    line({{"advance", 0.1}});
  }
  line({{"page", "p1"}, {"eval", "console.log('done');"}});
}
}  // namespace

int main() {
  BenchScratch scratch;
  const std::string app = std::string(VEXO_APP_BINARY) + " --sandbox " + benchQuoted(scratch.file("sandbox")) + " < ";
  const auto file = [&](const std::string& name, int count, bool cluster, int zooms) {
    const std::string path = scratch.file(name);
    writeLines(path, count, cluster, zooms);
    return app + benchQuoted(path);
  };
  const std::string none = file("none.jsonl", 0, false, 0);
  const std::string markers = file("markers.jsonl", kMarkers, false, 0);
  const std::string clustered = file("clustered.jsonl", kMarkers, true, 0);
  const std::string zoomed = file("zoomed.jsonl", kMarkers, true, kZooms);
  const int rounds = benchRounds();
  int64_t peak = 0, basePeak = 0;

  auto times = benchInterleaved(rounds, [&] { return benchRunCommand(markers, peak); },
                                [&] { return benchRunCommand(none, basePeak); });
  double value = benchExtraTime(times);
  benchValueRow("map component: addMarkers, 100k markers", benchDuration(value), value, "goal 1 s", 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(peak - basePeak) / (1024 * 1024));
  benchValueRow("map component: addMarkers, 100k markers, added peak memory", text,
                static_cast<double>(peak - basePeak), "", -1);

  times = benchInterleaved(rounds, [&] { return benchRunCommand(clustered); }, [&] { return benchRunCommand(none); });
  value = benchExtraTime(times);
  benchValueRow("map component: 100k clustering markers added and clustered", benchDuration(value), value, "goal 1 s", 1);

  const auto featureFile = [&](const std::string& name, int count, bool remove) {
    const std::string path = scratch.file(name);
    writeFeatureLines(path, count, remove);
    return app + benchQuoted(path);
  };
  const std::string featureNone = featureFile("feature-none.jsonl", 0, false);
  const std::string featureAdded = featureFile("feature-added.jsonl", kMarkers, false);
  const std::string featureRemoved = featureFile("feature-removed.jsonl", kMarkers, true);
  times = benchInterleaved(rounds, [&] { return benchRunCommand(featureAdded); },
                           [&] { return benchRunCommand(featureNone); });
  value = benchExtraTime(times);
  benchValueRow("maps feature: 100k markers added, one call each", benchDuration(value), value, "goal 2 s", 2);
  times = benchInterleaved(rounds, [&] { return benchRunCommand(featureRemoved); },
                           [&] { return benchRunCommand(featureAdded); });
  value = benchExtraTime(times);
  benchValueRow("maps feature: 100k markers removed, one call each", benchDuration(value), value, "goal 1 s", 1);

  times = benchInterleaved(rounds, [&] { return benchRunCommand(zoomed); }, [&] { return benchRunCommand(clustered); });
  // A difference inside the runs' spread reads as no cost rather than as a failure.
  value = times.ours < 0 || times.theirs < 0 ? -1 : std::max(0.0, benchExtraTime(times, kZooms));
  benchValueRow("map component: re-cluster 100k markers on a zoom", benchDuration(value), value, "goal 50 ms", 0.05);
  return 0;
}
