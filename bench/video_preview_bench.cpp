// The video editor's preview through vexo-app, as the host drives it: the editor opens on a
// clip with a colour filter and plays it while the clock moves a second at a time. A row
// gives the CPU seconds the app spends per second of playing, against a goal: the same
// session with one second of playing less runs interleaved and is taken off, so opening
// the editor is not counted. Clips: the demo's 640x360 one and a 1080p one made with
// ffmpeg. A last row is the CPU time of the demo's whole edit (samples/demo).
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
constexpr int kPlayedSeconds = 4;

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The editor open on `video` with the filter, then `seconds` advances of one second.
void writeLines(const std::string& path, const std::string& video, int seconds) {
  std::ofstream out(path);
  const auto line = [&](const json& j) { out << j.dump() << "\n"; };
  line({{"videoEditor", {{"video", video}, {"attributes", {{"HXVideoEditFilterAttributeName", 405}}}}}});
  for (int i = 0; i < seconds; ++i) line({{"advance", 1}});
}

std::string cpuText(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f s CPU per s", seconds);
  return text;
}

// Median CPU seconds of the command over the rounds; negative when a run failed.
struct CpuPair {
  double longer = -1, shorter = -1;
};

CpuPair medianCpu(int rounds, const std::string& longer, const std::string& shorter) {
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    int64_t peak = 0;
    double cpu = 0;
    if (!benchRunCommand(longer, peak, cpu)) return {};
    a.push_back(cpu);
    if (!benchRunCommand(shorter, peak, cpu)) return {};
    b.push_back(cpu);
  }
  return {median(a), median(b)};
}
}  // namespace

int main() {
  BenchScratch scratch;
  const std::string source = VEXO_SOURCE_DIR;
  const std::string app = std::string(VEXO_APP_BINARY) + " --sandbox " + benchQuoted(scratch.file("sandbox"));
  const int rounds = benchRounds();

  struct Clip {
    std::string name, path;
    double goal;
  };
  std::vector<Clip> clips = {{"360p", source + "/samples/demo/holiday.mp4", 0.2}};
  const std::string hd = scratch.file("hd.mp4");
  if (benchHasTool("ffmpeg") &&
      benchRunCommand("ffmpeg -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=3 -c:v libx264 "
                      "-pix_fmt yuv420p " + benchQuoted(hd)))
    clips.push_back({"1080p", hd, 1.0});
  else
    std::fprintf(stderr, "video preview bench: ffmpeg with libx264 is needed for the 1080p clip\n");

  for (const auto& clip : clips) {
    const std::string longer = scratch.file(clip.name + "-long.jsonl"), shorter = scratch.file(clip.name + "-short.jsonl");
    writeLines(longer, clip.path, 1 + kPlayedSeconds);
    writeLines(shorter, clip.path, 1);
    const auto cpu = medianCpu(rounds, app + " --calls " + benchQuoted(longer), app + " --calls " + benchQuoted(shorter));
    const double value = cpu.longer < 0 || cpu.shorter < 0 ? -1 : (cpu.longer - cpu.shorter) / kPlayedSeconds;
    std::fprintf(stderr, "video preview bench: %s, opening and 1 s %.3f s CPU, opening and %d s %.3f s CPU\n",
                 clip.name.c_str(), cpu.shorter, 1 + kPlayedSeconds, cpu.longer);
    char goal[32];
    std::snprintf(goal, sizeof goal, "goal %.1f s", clip.goal);
    benchValueRow("video editor preview: playing " + clip.name + " with the filter", cpuText(value), value, goal,
                  clip.goal);
  }

  std::vector<double> demo;
  const std::string demoCommand = app + " --bundle " + benchQuoted(source + "/samples/VXSample") + " --calls " +
                                  benchQuoted(source + "/samples/demo/8-video-editor.jsonl");
  for (int i = 0; i < rounds; ++i) {
    int64_t peak = 0;
    double cpu = 0;
    if (!benchRunCommand("cd " + benchQuoted(source) + " && " + demoCommand, peak, cpu)) {
      demo.clear();
      break;
    }
    demo.push_back(cpu);
  }
  const double demoCpu = demo.empty() ? -1 : median(demo);
  benchValueRow("video editor: the demo's edit, CPU time", benchDuration(demoCpu), demoCpu, "goal 3 s", 3);
  return 0;
}
