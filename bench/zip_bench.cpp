// Zip and media compression against the reference command-line tools, side by side in one
// run: a 12-megapixel JPEG scaled to 1080 pixels wide (against vipsthumbnail), a video
// compressed to 640x360 at 30 frames per second and 1.5 Mbit/s (against ffmpeg with the same
// settings), and a folder of 1,000 files zipped (against zip -r). Prints the best of three
// rounds of each side and their ratio (ours over theirs: below 1 is faster). The tools'
// times include starting their process.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/SideBySide.h"
#include "platform/core/media/VNImage.h"
#include "platform/core/media/VNImageCategories.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/core/media/VNVideoInfoModel.h"
#include "platform/core/media/VNZipArchive.h"
#include "platform/foundation/FileUtil.h"

namespace fs = std::filesystem;

namespace {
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
  ScratchDir dir("vexo-zip-bench");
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
