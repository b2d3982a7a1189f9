// The Zip feature's actions, called as a page calls them, beside the command-line tools a
// user would otherwise reach for, on the same files and with the same settings: zip and
// unzip of a 195 MB folder (zip -r at level 6), a 24-megapixel photo scaled to 1000 pixels
// wide at quality 50 (vipsthumbnail), and a 720p clip compressed to 360p, 30 frames per
// second, 1.5 Mbit/s with key frames every 60 frames (ffmpeg with the same x264 settings).
// The tools' times include starting their process.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchEngine.h"
#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/testing/VNTestMedia.h"

namespace fs = std::filesystem;

namespace {
// Tests only the opening characters, since rfind from position 0 can match nowhere else. The
// answer must therefore begin with the status key, written without spaces.
bool succeeded(const std::string& answer) { return answer.rfind(R"({"status":1)", 0) == 0; }

// Pseudo-random but repeatable.
struct Random {
  // The state must not be zero, because the shifts and XORs would then yield zero for ever. Each
  // new Random starts from this same seed, so the fixtures get the same pixels and words on every
  // run.
  uint64_t state = 88172645463325252ull;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state);
  }
};

// A photo-like picture: smooth shapes with fine grain, so the decoder has real work.
bool writePhoto(const std::string& jpeg, const std::string& scratchFile, int width, int height) {
  {
    // The inner block closes the stream, so the whole picture is on disk before vips reads it.
    std::ofstream ppm(scratchFile, std::ios::binary);
    ppm << "P6\n" << width << " " << height << "\n255\n";
    Random random;
    std::vector<char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The remainder is 0 to 24, so the grain runs from -12 to 12. The cast comes before the
        // subtraction, which would wrap round in unsigned arithmetic.
        const int grain = static_cast<int>(random.next() % 25) - 12;
        // Tiles of 300 x 200 pixels alternate between 0 and 60, and a ramp adds 0 to 39. At x =
        // 300, y = 0 the tile term is 60 and the ramp 0.
        const int shape = ((x / 300 + y / 200) % 2) * 60 + (x * y / 9000) % 40;
        // Clamping matters at the edges: at x = 5999 of 6000 the sum can reach 199 + 99 + 12 =
        // 310, which would wrap to a dark value in a byte.
        row[x * 3] = static_cast<char>(std::clamp(x * 200 / width + shape + grain, 0, 255));
        row[x * 3 + 1] = static_cast<char>(std::clamp(y * 200 / height + grain, 0, 255));
        row[x * 3 + 2] = static_cast<char>(std::clamp(255 - shape * 2 + grain, 0, 255));
      }
      ppm.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  const bool ok = benchRunCommand("vips copy " + benchQuoted(scratchFile) + " " + benchQuoted(jpeg + "[Q=90]"));
  fs::remove(scratchFile);
  // When the vips command fails, the test media helper writes the picture instead, and its result
  // decides.
  return ok || VNTestMedia::writePicture(jpeg, width, height, "jpg");
}

// About `megabytes` of text files in 40 folders, compressible as source text is.
void writeFolder(const std::string& folder, int megabytes) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "value", "return", "if", "for", "the",
                                      "struct", "const", "int", "string", "data", "while", "print", "open", "map"};
  Random random;
  // Ten files of about 100 KB make one megabyte, so 195 gives 1950 files. File 41 goes into d1, as
  // 41 % 40 is 1.
  const int files = megabytes * 10;
  for (int i = 0; i < files; ++i) {
    const std::string dir = folder + "/d" + std::to_string(i % 40);
    fs::create_directories(dir);
    std::string text;
    // The size is checked only between words, so a file ends slightly above 102400 bytes.
    while (text.size() < 100 * 1024) {
      text += words[random.next() % std::size(words)];
      text += random.next() % 8 == 0 ? "\n" : " ";
      if (random.next() % 16 == 0) text += std::to_string(random.next() % 100000);
    }
    std::ofstream(dir + "/f" + std::to_string(i) + ".txt", std::ios::binary) << text;
  }
}

void removeAll(std::initializer_list<std::string> paths) {
  // With an error code, a failed removal is ignored instead of thrown. A missing path is no error,
  // as in the first round, when there is no output yet.
  std::error_code ec;
  for (const auto& path : paths) fs::remove_all(path, ec);
}
}  // namespace

int main() {
  BenchScratch scratch;
  BenchEngine engine(scratch.file("sandbox"));
  const std::string doc = engine.documentsFolder();
  if (doc.empty()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  const int rounds = benchRounds();
  std::fprintf(stderr, "zip bench: making fixtures in %s\n", doc.c_str());
  // The fixtures lie in the engine's documents folder because its actions name them by _doc/
  // paths, while the tools get the full paths of the same files.
  const std::string photo = doc + "/photo.jpg", clip = doc + "/clip.mp4", folder = doc + "/files";
  if (!writePhoto(photo, scratch.file("photo.ppm"), 6000, 4000) || !VNTestMedia::writeClip(clip, 1280, 720, 30, 150, true)) {
    std::fprintf(stderr, "cannot make the fixtures\n");
    return 1;
  }
  writeFolder(folder, 195);

  const std::string ourZip = doc + "/ours.zip", theirZip = scratch.file("theirs.zip");
  // Each side first removes its own archive (a quick unlink beside the compression).
  const auto zip = benchInterleaved(
      rounds,
      [&] {
        removeAll({ourZip});
        return succeeded(engine.callAndWait("Zip", "compress", {"_doc/files", "_doc/ours.zip", "cb"}));
      },
      benchHasTool("zip") ? std::function<bool()>([&] {
        // zip updates an archive that already exists, so without this later rounds would do
        // different work from the first.
        removeAll({theirZip});
        return benchRunCommand("cd " + benchQuoted(folder) + " && zip -r -6 -q " + benchQuoted(theirZip) + " .");
      })
                          : nullptr);
  benchRow("Zip compress, a 195 MB folder (level 6)", zip, "zip -r -6");
  // Checked once, after the rounds, on the archive the last one left. A bad result is only printed
  // and does not change the exit status.
  if (benchHasTool("unzip") && !benchRunCommand("unzip -tq " + benchQuoted(ourZip)))
    std::fprintf(stderr, "zip bench: unzip -t finds fault with our archive\n");

  const std::string ourOut = doc + "/unzipped", theirOut = scratch.file("unzipped");
  const auto unzip = benchInterleaved(
      rounds,
      [&] {
        removeAll({ourOut});
        return succeeded(engine.callAndWait("Zip", "decompress", {"_doc/ours.zip", "_doc/unzipped", "cb"}));
      },
      benchHasTool("unzip") ? std::function<bool()>([&] {
        removeAll({theirOut});
        // Both sides unpack our archive, so they read the same input. The -o flag keeps unzip from
        // stopping to ask about existing files.
        return benchRunCommand("unzip -q -o " + benchQuoted(ourZip) + " -d " + benchQuoted(theirOut));
      })
                            : nullptr);
  benchRow("Zip decompress, the same archive", unzip, "unzip");
  // The source folder goes too, so nothing below may use it.
  removeAll({ourOut, theirOut, folder});

  // Every round writes the same destination, hence overwrite. Width and quality must stay equal to
  // those in the vipsthumbnail command below.
  const nlohmann::json pictureOptions = {{"src", "_doc/photo.jpg"}, {"dst", "_doc/small.jpg"}, {"width", "1000px"},
                                         {"quality", 50}, {"overwrite", true}};
  // Declared outside the lambda so that the last round's answer can be printed after the timing.
  std::string answer;
  const auto picture = benchInterleaved(
      rounds, [&] { return succeeded(answer = engine.callAndWait("Zip", "compressImage", {pictureOptions, "cb"})); },
      benchHasTool("vipsthumbnail") ? std::function<bool()>([&] {
        return benchRunCommand("vipsthumbnail " + benchQuoted(photo) + " --size 1000x -o " +
                               benchQuoted(scratch.file("small.jpg") + "[Q=50]"));
      })
                                    : nullptr);
  benchRow("Zip compressImage, 6000 x 4000 JPEG to 1000 wide, quality 50", picture, "vipsthumbnail");
  // The existence test comes first because file_size throws on a missing file; without
  // vipsthumbnail the size prints as 0.
  std::fprintf(stderr, "zip bench: our picture %s; theirs %ju bytes\n", answer.c_str(),
               uintmax_t(fs::exists(scratch.file("small.jpg")) ? fs::file_size(scratch.file("small.jpg")) : 0));

  // A resolution of 0.5 turns 1280 x 720 into the 640x360 given to ffmpeg; the frame rate and
  // bitrate must match there too.
  const nlohmann::json videoOptions = {{"src", "_doc/clip.mp4"}, {"fps", 30}, {"resolution", 0.5}, {"bitrate", 1500000}};
  const auto video = benchInterleaved(
      rounds, [&] { return succeeded(engine.callAndWait("Zip", "compressVideo", {videoOptions, "cb"})); },
      benchHasTool("ffmpeg") ? std::function<bool()>([&] {
        // From the second round on the output exists, and -y makes ffmpeg replace it without
        // asking.
        return benchRunCommand("ffmpeg -y -i " + benchQuoted(clip) +
                               " -c:v libx264 -preset veryfast -b:v 1500000 -g 60 -r 30 -s 640x360 -pix_fmt yuv420p"
                               " -c:a aac -b:a 128k " +
                               benchQuoted(scratch.file("small.mp4")));
      })
                             : nullptr);
  benchRow("Zip compressVideo, 5 s 720p to 360p, 30 fps, 1.5 Mbit/s", video, "ffmpeg (same x264 settings)");
  return 0;
}
