#pragma once
// Test support for the preview pages: a fresh simulated library with pictures, GIFs and clips
// written for the test, handed back as asset models, and the image manager at the picker's
// sizes. Main thread only; tests only.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"

class VNQMPreviewTestLibrary {
 public:
  VNQMPreviewTestLibrary() {
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    VNQMImageManager::manager()->setColumnNumber(4);
    VNQMImageManager::manager()->setPhotoPreviewMaxWidth(600);
  }
  ~VNQMPreviewTestLibrary() { lib().reset(); }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }

  std::shared_ptr<VNQMAssetModel> model(const std::string& path, uint64_t type, bool cloud = false) {
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    EXPECT_TRUE(record.ok()) << path;
    record.value().cloudOnly = cloud;
    auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
    return VNQMAssetModel::modelWithAsset(asset, type);
  }
  std::shared_ptr<VNQMAssetModel> photo(int w, int h, bool cloud = false) {
    const auto path = next(".jpg");
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, "jpg"));
    return model(path, VNQMAssetModelMediaTypePhoto, cloud);
  }
  // Two frames of 8 x 8, red then blue.
  std::shared_ptr<VNQMAssetModel> gif() {
    std::vector<uint8_t> rgba;
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {uint8_t(f ? 0 : 255), 0, uint8_t(f ? 255 : 0), 255});
    const auto bytes = VNTestMedia::gifOfFrames(rgba, 8, 8, {100, 100});
    const auto path = next(".gif");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return model(path, VNQMAssetModelMediaTypePhotoGif);
  }
  // One second at 10 frames a second.
  std::shared_ptr<VNQMAssetModel> video() {
    VideoFixture clip;
    clip.fps = 10, clip.frames = 10;
    const auto path = next(".mp4");
    EXPECT_TRUE(MediaFixtures::writeVideo(path, clip));
    return model(path, VNQMAssetModelMediaTypeVideo);
  }

 private:
  std::string next(const std::string& ending) { return dir_.file("m" + std::to_string(++n_) + ending); }
  TempDir dir_;
  int n_ = 0;
};
