// Filling the photo library: 1,000 twelve-megapixel JPEGs added (header reads only: kind,
// upright size, type), against vipsheader reading the same files' headers in one run. The
// files are names of one 4000 x 3000 JPEG, so both sides read from the same cached bytes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/VNTestMedia.h"

int main() {
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::printf("making the photos...\n");
  const std::string original = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(original, 4000, 3000, "jpg")) return 1;
  std::vector<std::string> files;
  std::string command = "vipsheader";
  for (int i = 0; i < 1000; ++i) {
    files.push_back(dir.file("IMG_" + std::to_string(1000 + i) + ".JPG"));
    std::error_code ec;
    std::filesystem::create_hard_link(original, files.back(), ec);
    if (ec) return 1;
    command += " " + benchQuoted(files.back());
  }
  auto& library = SimulatedPhotoLibrary::current();
  library.setFolder(dir.file("library"));
  library.setPermission(PhotoLibraryPermission::Authorized);
  const auto times = benchInterleaved(
      benchRounds(),
      [&] {
        library.reset();
        std::vector<PhotoLibraryRecord> records;
        for (const auto& file : files) {
          auto record = PhotoLibraryImport::recordForFile(file, {}, false);
          if (!record || record.value().pixelWidth != 4000) return false;
          records.push_back(record.value());
        }
        library.addAll(std::move(records));
        std::error_code ec;
        std::filesystem::remove_all(dir.file("library"), ec);  // the next round places them anew
        return true;
      },
      benchHasTool("vipsheader") ? std::function<bool()>([&] { return benchRunCommand(command); })
                                 : std::function<bool()>());
  benchRow("Photo library, adding 1,000 12 MP JPEGs", times, "vipsheader");
  return times.ours < 0 ? 1 : 0;
}
