// The gallery's output files, written as a confirmed pick writes them (the picker's report to
// the gallery, through to the page's answer):
// - 20 library photos of 12 megapixels, originals off: each shrunk to a shorter side of 1080
//   and written as JPEG at quality 0.5, against vipsthumbnail making the same 1440 x 1080
//   JPEGs at Q=50 from the same files in one run;
// - one 12-megapixel HEIC original, re-encoded as JPEG, against heif-convert.
// The 20 files are names of one 4000 x 3000 JPEG, so both sides read the same cached bytes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchEngine.h"
#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHFetchResult.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/gallery/ZPGallery.h"
#include "plugins/media/picker/VNQMImagePickerController.h"

namespace {
constexpr int kPhotos = 20;

// The library's assets made from these files, in order; empty when one cannot be read.
std::vector<std::shared_ptr<PHAsset>> addToLibrary(const std::vector<std::string>& files) {
  std::vector<PhotoLibraryRecord> records;
  for (const auto& file : files) {
    auto record = PhotoLibraryImport::recordForFile(file, {}, false);
    if (!record) return {};
    records.push_back(record.value());
  }
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(SimulatedPhotoLibrary::current().add(record));
  std::vector<std::shared_ptr<PHAsset>> assets;
  auto found = PHAsset::fetchAssetsWithLocalIdentifiers(ids);
  for (size_t i = 0; i < found->count(); ++i) assets.push_back(found->objectAtIndex(i));
  return assets.size() == files.size() ? assets : std::vector<std::shared_ptr<PHAsset>>{};
}

// One pick confirmed with these assets: the page's pick opens the picker, the picker reports
// them, and the run waits for the answer. Whether it listed every asset's file.
bool pickAndWrite(BenchEngine& engine, const std::vector<std::shared_ptr<PHAsset>>& assets,
                  const std::shared_ptr<UIImage>& picture, bool original) {
  const auto answers = engine.answerCount();
  const std::string opened = engine.callAndWait(
      "Gallery", "pick", nlohmann::json::array({"bench-pick", {{"multiple", true}, {"maximum", kPhotos}}, ""}));
  auto app = QLRCore::Instance()->appManager().getFirstApp();
  auto gallery = std::dynamic_pointer_cast<ZPGallery>(app ? app->pluginFor(app->openFrame("bench"), "Gallery") : nullptr);
  auto picker = gallery ? gallery->pickerController() : nullptr;
  if (!opened.empty() || !picker) return false;
  // The grid's pictures are not written, only counted: one small picture stands for each.
  const std::vector<std::shared_ptr<UIImage>> photos(assets.size(), picture);
  gallery->imagePickerController(*picker, photos, assets, original, {});
  RunLoop::main().runUntilIdle();
  if (engine.answerCount() == answers) return false;
  const auto answer = nlohmann::json::parse(engine.lastAnswer(), nullptr, false);
  return answer.is_object() && answer["status"] == 1 && answer["message"]["files"].size() == assets.size();
}
}  // namespace

int main() {
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::printf("making the photos...\n");
  const std::string jpeg = dir.file("12mp.jpg"), heic = dir.file("IMG_0001.HEIC");
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg") || !VNTestMedia::writePicture(heic, 4000, 3000, "heic") ||
      !VNTestMedia::writePicture(dir.file("cover.png"), 8, 6, "png"))
    return 1;
  const auto cover = UIImage::imageWithContentsOfFile(dir.file("cover.png"));
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos; ++i) {
    files.push_back(dir.file("IMG_" + std::to_string(1000 + i) + ".JPG"));
    std::error_code ec;
    std::filesystem::create_hard_link(jpeg, files.back(), ec);
    if (ec) return 1;
  }
  BenchEngine engine(dir.file("sandbox"));
  if (!engine.started()) return 1;
  auto& library = SimulatedPhotoLibrary::current();
  library.setFolder(dir.file("library"));
  library.setPermission(PhotoLibraryPermission::Authorized);
  const auto photos = addToLibrary(files);
  const auto heicAsset = addToLibrary({heic});
  if (photos.empty() || heicAsset.empty()) return 1;

  std::string shrink = "vipsthumbnail --size x1080 -o " + benchQuoted(dir.file("tn_%s.jpg[Q=50]"));
  for (const auto& file : files) shrink += " " + benchQuoted(file);
  const auto pick = benchInterleaved(
      benchRounds(), [&] { return pickAndWrite(engine, photos, cover, false); },
      benchHasTool("vipsthumbnail") ? std::function<bool()>([&] { return benchRunCommand(shrink); })
                                    : std::function<bool()>());
  benchRow("Gallery, a pick of 20 photos of 12 MP written as 1080p JPEG 0.5", pick, "vipsthumbnail");

  const std::string convert = "heif-convert -q 90 " + benchQuoted(heic) + " " + benchQuoted(dir.file("heif-convert.jpg"));
  const auto heif = benchInterleaved(
      benchRounds(), [&] { return pickAndWrite(engine, heicAsset, cover, true); },
      benchHasTool("heif-convert") ? std::function<bool()>([&] { return benchRunCommand(convert); })
                                   : std::function<bool()>());
  benchRow("Gallery, a 12 MP HEIC original written as JPEG", heif, "heif-convert");
  return pick.ours < 0 || heif.ours < 0 ? 1 : 0;
}
