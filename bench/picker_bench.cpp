// The photo grid's thumbnails: 200 library photos of 12 megapixels delivered at the grid's
// size T (4 columns on a 375-point screen), degraded first and then final, as a grid page
// asks for them, against vipsthumbnail making thumbnails of the same size from the same
// files in one run. The files are names of one 4000 x 3000 JPEG, so both sides read the same
// cached bytes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHFetchResult.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/VNQMImageManager.h"

int main() {
  RunLoop::main().bindToCurrentThread();
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::printf("making the photos...\n");
  const std::string original = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(original, 4000, 3000, "jpg")) return 1;
  auto profile = DeviceProfile::phone();
  profile.screenWidth = 375;
  Device::current().setProfile(profile);
  auto& library = SimulatedPhotoLibrary::current();
  library.setFolder(dir.file("library"));
  library.setPermission(PhotoLibraryPermission::Authorized);
  std::vector<PhotoLibraryRecord> records;
  std::vector<std::string> files;
  for (int i = 0; i < 200; ++i) {
    files.push_back(dir.file("IMG_" + std::to_string(1000 + i) + ".JPG"));
    std::error_code ec;
    std::filesystem::create_hard_link(original, files.back(), ec);
    if (ec) return 1;
    auto record = PhotoLibraryImport::recordForFile(files.back(), {}, false);
    if (!record) return 1;
    records.push_back(record.value());
  }
  library.addAll(std::move(records));
  std::vector<std::shared_ptr<PHAsset>> assets;
  auto all = PHAsset::fetchAssetsWithOptions();
  for (size_t i = 0; i < all->count(); ++i) assets.push_back(all->objectAtIndex(i));
  if (assets.size() != 200) return 1;

  auto manager = VNQMImageManager::manager();
  manager->setColumnNumber(4);
  const CGSize t = VNQMImageManager::thumbnailSize();
  // The grid's cells ask below W, so the answer fills T: for these landscape photos, T's
  // height (rounded up) is the short side, which the peer is asked for too.
  const int side = int(std::ceil(t.height));
  std::printf("T = %.1f x %.1f pixels\n", t.width, t.height);
  std::string command = "vipsthumbnail --size x" + std::to_string(side) + " -o " + benchQuoted(dir.file("tn_%s.v"));
  for (const auto& file : files) command += " " + benchQuoted(file);

  const auto times = benchInterleaved(
      benchRounds(),
      [&] {
        int finals = 0;
        bool wrong = false;
        for (const auto& asset : assets)
          manager->getPhotoWithAsset(asset, 80, [&](std::shared_ptr<UIImage> image, const PHImageResultInfo&, bool degraded) {
            if (degraded) return;
            ++finals;
            if (!image || std::min(image->size().width, image->size().height) + 1 < t.width) wrong = true;
          });
        RunLoop::main().runUntilIdle();
        return finals == 200 && !wrong;
      },
      benchHasTool("vipsthumbnail") ? std::function<bool()>([&] { return benchRunCommand(command); })
                                    : std::function<bool()>());
  benchRow("Picker grid, 200 thumbnails at T from 12 MP JPEGs", times, "vipsthumbnail");
  return times.ours < 0 ? 1 : 0;
}
