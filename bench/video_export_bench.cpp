// The video editor's filter export against the ffmpeg command-line tool doing the same
// work with the same settings (libx264 High profile without B-frames at the export's bit
// rate, the same x264 speed preset and thread count; AAC at 128 kb/s, 44,100 Hz, stereo),
// in four cases: a trim; the colour filter (effect 11, the inversion) and a drawing on top
// at 30 fps; double rate with a looped song fading from 1.0 to 0.3; a portrait source.
// Fixtures of 10 s and 60 s at 720p and 1080p are made with ffmpeg. Each side runs three
// times (VEXO_BENCH_ROUNDS); rows give the median wall time, the median CPU time and the
// peak memory; the drawing case also gives the median time from the start to the first
// progress report, against the editor's goal of 0.5 s. VEXO_BENCH_VIDEO_SECONDS picks the lengths ("10 60"), VEXO_BENCH_VIDEO_HEIGHTS
// the sizes ("720 1080") and VEXO_BENCH_VIDEO_CASE runs only the cases whose name holds it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/video/HXFilterVideoExportSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/MediaMemory.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

namespace {
struct Usage {
  double wall = -1, cpu = -1;
  int64_t peak = -1;
};

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double processCpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts a new peak of resident memory (Linux: 5 in clear_refs resets VmHWM).
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

int64_t peakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

struct Case {
  std::string name;
  bool portrait = false;
  // ours: the export's settings
  double trimFrom = 0, trimTo = 1;  // parts of the length
  float rate = 1;
  bool filterAndOverlay = false, song = false;
};

struct Fixture {
  int width, height;
  int seconds;
  std::string path, portraitPath;
};

int64_t bitRateFor(int width, int height) {
  const int s = std::min(width, height), l = std::max(width, height);
  return s <= 720 && l <= 1280 ? 3500000 : 7900000;  // the export's table for these sizes
}

std::string x264Settings(int width, int height) {
  return " -c:v libx264 -profile:v high -bf 0 -preset veryfast -threads 0 -b:v " +
         std::to_string(bitRateFor(width, height)) + " -pix_fmt yuv420p";
}

const std::string kAudioSettings = " -c:a aac -b:a 128k -ar 44100 -ac 2";

bool makeFixture(const Fixture& f) {
  std::ostringstream cmd;
  cmd << "ffmpeg -y -v error -f lavfi -i testsrc2=size=" << f.width << "x" << f.height << ":rate=25:duration=" << f.seconds
      << " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" << f.seconds
      << " -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v " << bitRateFor(f.width, f.height)
      << " -c:a aac -b:a 128k -ac 2 " << benchQuoted(f.path);
  if (!benchRunCommand(cmd.str())) return false;
  // The phone's portrait file: the same pictures with a quarter turn in the track's matrix.
  // Only a stream copy writes the turn; an encoding run drops it.
  return benchRunCommand("ffmpeg -y -v error -i " + benchQuoted(f.path) + " -c copy -metadata:s:v:0 rotate=90 " +
                         benchQuoted(f.portraitPath));
}

std::string peerCommand(const Case& c, const Fixture& f, const std::string& in, const std::string& overlay,
                        const std::string& song, const std::string& out) {
  const double from = c.trimFrom * f.seconds, to = c.trimTo * f.seconds, length = to - from;
  const int w = c.portrait ? f.height : f.width, h = c.portrait ? f.width : f.height;
  std::ostringstream cmd;
  cmd << "ffmpeg -y -v error -ss " << from << " -t " << length << " -i " << benchQuoted(in);
  if (c.filterAndOverlay) {
    cmd << " -i " << benchQuoted(overlay)
        << " -filter_complex \"[0:v]negate[v];[v][1:v]overlay=0:0,fps=30[out]\" -map \"[out]\" -map 0:a";
  } else if (c.song) {
    const double scaled = length / c.rate;
    cmd << " -stream_loop -1 -i " << benchQuoted(song) << " -filter_complex \"[0:v]setpts=PTS/" << c.rate
        << "[v];[0:a]atempo=" << c.rate << "[a0];[1:a]atrim=0:" << length << ",asetpts=N/SR/TB,atempo=" << c.rate
        << ",volume='1-0.7*t/" << scaled << "':eval=frame[a1];[a0][a1]amix=inputs=2:normalize=0[a]\""
        << " -map \"[v]\" -map \"[a]\""
        // Every frame is kept at its new time, as ours are: for an MPEG-4 file the tool
        // otherwise holds the source's frame rate and drops the frames in between.
        << " -fps_mode passthrough";
  } else if (c.portrait) {
    cmd << " -vf fps=30";
  }
  cmd << x264Settings(w, h) << kAudioSettings << " " << benchQuoted(out);
  return cmd.str();
}

constexpr double kFirstProgressGoal = 0.5;  // seconds

// One export through HXFilterVideoExportSession, run to its end on the main queue;
// `firstProgress` gets the seconds from the start to the first progress report.
bool exportOurs(const Case& c, const Fixture& f, const std::string& in, const std::shared_ptr<UIView>& overlay,
                const std::string& song, const std::string& out, double& firstProgress) {
  auto asset = AVURLAsset::URLAssetWithURL(in);
  if (asset->loadSynchronously()) return false;
  auto session = HXFilterVideoExportSession::initWithAsset(asset);
  const int32_t scale = asset->duration().timescale;
  const auto at = [&](double part) { return CMTimeMakeWithSeconds(part * f.seconds, scale); };
  session->setTimeRange({at(c.trimFrom), CMTimeSubtract(at(c.trimTo), at(c.trimFrom))});
  session->setRate(c.rate);
  if (c.filterAndOverlay) {
    session->setFilter(HXFilterForEffectType(11));
    session->setOverlayView(overlay);
  }
  if (c.song) session->setAudioUrls({"file://" + song});
  session->setOutputURL("file://" + out);
  bool ok = false, finished = false;
  firstProgress = -1;
  const auto start = std::chrono::steady_clock::now();
  session->exportAsynchronouslyWithCompletionHandler(
      [&](std::optional<NSError> error) {
        ok = !error;
        finished = true;
        if (error) std::fprintf(stderr, "export failed: %s\n", error->localizedDescription().c_str());
      },
      [&](float) {
        if (firstProgress < 0)
          firstProgress = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      });
  while (!finished) RunLoop::main().runUntilIdle();
  return ok;
}

template <class Run>
Usage measure(Run run) {
  resetPeakMemory();
  const double cpu = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  if (!run()) return {};
  Usage usage;
  usage.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  usage.cpu = processCpuSeconds() - cpu;
  usage.peak = peakMemory();
  return usage;
}

std::string megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::vector<int> numbersOf(const char* variable, const char* fallback) {
  const char* chosen = std::getenv(variable);
  std::istringstream words(chosen ? chosen : fallback);
  std::vector<int> out;
  for (int s; words >> s;)
    if (s > 0) out.push_back(s);
  return out;
}
}  // namespace

int main() {
  MediaMemoryKeepFreedFrames();  // as the app does
  RunLoop::main().bindToCurrentThread();
  TaskScheduler::shared().bindMainThread();
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  if (!benchHasTool("ffmpeg")) {
    std::fprintf(stderr, "video export bench: ffmpeg is needed for the fixtures and the peer\n");
    return 1;
  }
  const char* roundsText = std::getenv("VEXO_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
  const std::string song = dir.file("song.wav");
  if (!benchRunCommand("ffmpeg -y -v error -f lavfi -i sine=frequency=660:sample_rate=44100:duration=3 -ac 2 " +
                       benchQuoted(song)))
    return 1;

  const std::vector<Case> cases = {
      {"trim", false, 0.2, 0.8, 1, false, false},
      {"filter and overlay, 30 fps", false, 0, 1, 1, true, false},
      {"rate 2, looped song, ramp", false, 0, 1, 2, false, true},
      {"portrait source", true, 0, 1, 1, false, false},
  };
  const std::vector<int> heights = numbersOf("VEXO_BENCH_VIDEO_HEIGHTS", "720 1080");
  const char* onlyCase = std::getenv("VEXO_BENCH_VIDEO_CASE");
  for (const int seconds : numbersOf("VEXO_BENCH_VIDEO_SECONDS", "10 60"))
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
      if (std::find(heights.begin(), heights.end(), height) == heights.end()) continue;
      Fixture f{width, height, seconds, dir.file("src.mp4"), dir.file("portrait.mp4")};
      std::fprintf(stderr, "video export bench: %dp, %d s fixtures\n", height, seconds);
      if (!makeFixture(f)) return 1;
      // The drawing: a mark in the top-left corner of a view the size of the displayed video.
      const double points = UIScreen::mainScreen().bounds().size.width;
      auto overlay = std::make_shared<UIView>(CGRect{0, 0, points, points * height / width});
      auto mark = std::make_shared<UIView>(CGRect{0, 0, points / 4, points / 8});
      mark->setBackgroundColor(UIColor::colorWithRed(1, 0.8, 0, 0.8));
      overlay->addSubview(mark);
      const std::string overlayPng = dir.file("overlay.png");
      if (!benchRunCommand("ffmpeg -y -v error -f lavfi -i color=c=0xffcc00@0.8:size=" + std::to_string(width / 4) + "x" +
                           std::to_string(height / 8) + ",format=rgba -frames:v 1 " + benchQuoted(overlayPng)))
        return 1;

      for (const auto& c : cases) {
        if (onlyCase && c.name.find(onlyCase) == std::string::npos) continue;
        const std::string in = c.portrait ? f.portraitPath : f.path;
        std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu, firstProgress;
        int64_t oursPeak = -1, theirsPeak = -1;
        for (int r = 0; r < rounds; ++r) {
          double first = -1;
          const Usage ours = measure([&] { return exportOurs(c, f, in, overlay, song, dir.file("ours.mp4"), first); });
          if (ours.wall >= 0) oursWall.push_back(ours.wall), oursCpu.push_back(ours.cpu), oursPeak = std::max(oursPeak, ours.peak);
          if (ours.wall >= 0 && first >= 0) firstProgress.push_back(first);
          int64_t peak = -1;
          double cpu = 0;
          const auto start = std::chrono::steady_clock::now();
          if (benchRunCommand(peerCommand(c, f, in, overlayPng, song, dir.file("theirs.mp4")), peak, cpu)) {
            theirsWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            theirsCpu.push_back(cpu);
            theirsPeak = std::max(theirsPeak, peak);
          }
        }
        const std::string path = "Video export " + std::to_string(height) + "p " + std::to_string(seconds) + " s, " + c.name;
        const double ow = median(oursWall), tw = median(theirsWall), oc = median(oursCpu), tc = median(theirsCpu);
        benchRow(path, {ow, tw}, "ffmpeg");
        benchValueRow(path + ", CPU", benchDuration(oc), oc, "ffmpeg " + benchDuration(tc), tc);
        benchValueRow(path + ", peak memory", megabytes(oursPeak), static_cast<double>(oursPeak),
                      "ffmpeg " + megabytes(theirsPeak), static_cast<double>(theirsPeak));
        if (c.filterAndOverlay) {
          const double first = median(firstProgress);
          benchValueRow(path + ", first progress", first < 0 ? "failed" : benchDuration(first), first,
                        "goal " + benchDuration(kFirstProgressGoal), kFirstProgressGoal);
        }
      }
    }
  return 0;
}
