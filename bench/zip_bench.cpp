// Zip and media compression against the reference command-line tools, side by side in one
// run: a 12-megapixel JPEG scaled to 1080 pixels wide (against vipsthumbnail), a video
// compressed to 640x360 at 30 frames per second and 1.5 Mbit/s (against ffmpeg with the same
// settings), and a folder of 1,000 files zipped (against zip -r). Prints the best of three
// rounds of each side and their ratio (ours over theirs: below 1 is faster). The tools'
// times include starting their process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "platform/core/media/VNImage.h"
#include "platform/core/media/VNImageCategories.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/core/media/VNVideoInfoModel.h"
#include "platform/core/media/VNZipArchive.h"
#include "platform/foundation/FileUtil.h"

namespace fs = std::filesystem;

namespace {
constexpr int kRounds = 3;

// A fresh folder for the run's files, removed at the end.
struct ScratchDir {
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "vexo-zip-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

double bestOf(const std::function<bool()>& work) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

bool has(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
std::string quoted(const std::string& s) { return "'" + s + "'"; }

void report(const char* what, double ours, double theirs, const char* tool) {
  if (ours < 0) return (void)std::printf("%-34s ours failed\n", what);
  if (theirs < 0) return (void)std::printf("%-34s ours %8.3f s   %s not available\n", what, ours, tool);
  std::printf("%-34s ours %8.3f s   %-14s %8.3f s   ratio %.2f\n", what, ours, tool, theirs, ours / theirs);
}

bool ourPicture(const std::string& in, const std::string& out) {
  auto data = readFileBytes(in);
  auto image = data ? VNImage::imageWithData(*data) : std::nullopt;
  if (!image) return false;
  if (shouldCompress(*image)) image = imageFromeData(*data, VNImageMaxWorkingWidth);
  VNImage up = adjustOrientationUp(*image);
  const double height = 1080.0 * static_cast<double>(up.height()) / static_cast<double>(up.width());
  auto scaled = rotationWithAngle(up, 0, CGSizeMake(1080, height));
  auto bytes = scaled ? VNImageJPEGRepresentation(*scaled, 0.5) : std::nullopt;
  return bytes && writeFileAtomically(out, bytes->data(), bytes->size());
}

bool ourVideo(const std::string& in, const std::string& out) {
  std::promise<bool> done;
  VNVideoInfoModel::compressVideoWithVideoUrl(in, out, 1500000, 30, 640, 360, [&](const nlohmann::json& answer) {
    done.set_value(answer.contains("tempFilePath"));
  });
  return done.get_future().get();
}
}  // namespace

int main() {
  ScratchDir dir;
  if (dir.path.empty()) return 1;
  std::printf("making fixtures...\n");
  const std::string jpeg = dir.file("12mp.jpg"), clip = dir.file("clip.mp4"), folder = dir.file("files");
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg") || !VNTestMedia::writeClip(clip, 1280, 720, 30, 150, true)) {
    std::fprintf(stderr, "cannot make the fixtures\n");
    return 1;
  }
  for (int i = 0; i < 1000; ++i) {
    fs::create_directories(folder + "/d" + std::to_string(i % 20));
    std::ofstream out(folder + "/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".txt");
    for (int line = 0; line < 40 + i % 60; ++line) out << "line " << line << " of file " << i << '\n';
  }

  const double picture = bestOf([&] { return ourPicture(jpeg, dir.file("ours.jpg")); });
  const double vipsthumbnail = has("vipsthumbnail") ? bestOf([&] {
    return run("vipsthumbnail " + quoted(jpeg) + " --size 1080x -o " + quoted(dir.file("theirs.jpg") + "[Q=50]"));
  }) : -1;
  report("12 MP JPEG to 1080 px wide", picture, vipsthumbnail, "vipsthumbnail");

  const double video = bestOf([&] {
    fs::remove(dir.file("ours.mp4"));
    return ourVideo(clip, dir.file("ours.mp4"));
  });
  const double ffmpeg = has("ffmpeg") ? bestOf([&] {
    return run("ffmpeg -y -i " + quoted(clip) +
               " -c:v libx264 -preset veryfast -b:v 1500000 -r 30 -s 640x360 -pix_fmt yuv420p -c:a aac -b:a 128k " +
               quoted(dir.file("theirs.mp4")));
  }) : -1;
  report("5 s 720p video to 360p 1.5 Mbit/s", video, ffmpeg, "ffmpeg");

  const double zipOurs = bestOf([&] {
    fs::remove(dir.file("ours.zip"));
    return !VNZipArchive::createZipFileAtPath(dir.file("ours.zip"), folder);
  });
  const double zipTheirs = has("zip") ? bestOf([&] {
    fs::remove(dir.file("theirs.zip"));
    return run("cd " + quoted(folder) + " && zip -r -q " + quoted(dir.file("theirs.zip")) + " .");
  }) : -1;
  report("zip a folder of 1,000 files", zipOurs, zipTheirs, "zip -r");
  return 0;
}
