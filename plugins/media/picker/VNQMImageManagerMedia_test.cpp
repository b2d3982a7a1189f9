/*
 * Checks the shared image manager against a simulated photo library. Each test writes pictures or
 * clips into a temporary folder, imports them as assets and asks the manager for sizes, images,
 * saves or export names. The results come back through callbacks that run while the fixture drains
 * the main queue or advances its clock, so expectations on them follow runUntilIdle or advance.
 * The manager is one instance shared by all the tests, which is why the fixture sets its
 * orientation flag before and after each test.
 */
#include "plugins/media/picker/VNQMImageManager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {
namespace fs = std::filesystem;

class VNQMImageManagerMediaTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    manager_ = VNQMImageManager::manager();
    manager_->setShouldFixOrientation(false);
  }
  void TearDown() override {
    lib().reset();
    Device::current().reset();
    manager_->setShouldFixOrientation(false);
    MainQueueFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // Imports the file into a record, marks it as cloud-only if asked, and fetches the asset back by
  // the identifier the library gave it. The check is an EXPECT because an ASSERT cannot be used in
  // a function that returns a value.
  std::shared_ptr<PHAsset> add(const std::string& path, bool cloud = false) {
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    EXPECT_TRUE(record.ok()) << path;
    record.value().cloudOnly = cloud;
    return PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
  }
  // The counter gives each picture its own name, p1.jpg, p2.jpg and so on, so one test can hold
  // several without overwriting a file.
  std::shared_ptr<PHAsset> photo(int w, int h, int orientation = 1, bool cloud = false) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, "jpg", orientation));
    return add(path, cloud);
  }
  // Changes the width alone and keeps the rest of the phone profile; TearDown resets the device.
  void screen(double width) {
    auto profile = DeviceProfile::phone();
    profile.screenWidth = width;
    Device::current().setProfile(profile);
  }
  TempDir dir_;
  std::shared_ptr<VNQMImageManager> manager_;
  int n_ = 0;
};

TEST_F(VNQMImageManagerMediaTest, TargetSizesOfTheRule) {
  auto wide = photo(200, 100), tall = photo(10, 100), plain = photo(30, 30);
  screen(375);
  manager_->setColumnNumber(4);
  manager_->setPhotoPreviewMaxWidth(600);
  EXPECT_EQ(manager_->imageTargetSize(*plain, 80).width, 173.5);  // below both: T
  manager_->setPhotoWidth(828);                                    // the picker's set-up: W 414
  // min(414, 600) is 414, and 2 * 414 * 1.5 gives 1242.
  EXPECT_EQ(manager_->imageTargetSize(*plain, std::min(414.0, 600.0)).width, 2 * 414 * 1.5);
  // 700 * 2 * 1.5 is 2100, doubled to 4200 for the 2:1 picture; the height of 2100 keeps its
  // shape.
  EXPECT_EQ(manager_->imageTargetSize(*wide, 700).width, 4200);
  EXPECT_EQ(manager_->imageTargetSize(*wide, 700).height, 2100);
  // 600 * 2 * 1.5 is 1800, halved to 900 for this narrow picture; at 1:10 the height becomes 9000.
  EXPECT_EQ(manager_->imageTargetSize(*tall, 600).width, 900);
  EXPECT_EQ(manager_->imageTargetSize(*tall, 600).height, 9000);
}

TEST_F(VNQMImageManagerMediaTest, DeliveriesDegradedThenFinalAndUpright) {
  auto turned = photo(40, 20, 6);  // stored 40 x 20, shown 20 x 40
  screen(375);
  manager_->setColumnNumber(4);
  manager_->setPhotoPreviewMaxWidth(600);
  manager_->setShouldFixOrientation(true);
  std::vector<std::pair<bool, UIImageOrientation>> got;
  manager_->getPhotoWithAsset(turned, 30, [&](std::shared_ptr<UIImage> image, const PHImageResultInfo&, bool degraded) {
    got.emplace_back(degraded, image->imageOrientation());
    // Holds for both deliveries: the 40 x 20 pixels must already be reported as taller than wide.
    EXPECT_LE(image->size().width, image->size().height);
  });
  runUntilIdle();
  // An ASSERT, because the next lines index both entries.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].first);
  EXPECT_FALSE(got[1].first);
  EXPECT_EQ(got[1].second, UIImageOrientation::Up);
}

TEST_F(VNQMImageManagerMediaTest, CloudOnlyPhotosWaitForNetworkAccess) {
  auto cloud = photo(60, 40, 1, true);
  manager_->setPhotoPreviewMaxWidth(600);
  // Holds the degraded flag of each delivery, so true stands for a thumbnail and false for the
  // full picture.
  std::vector<bool> finals;
  manager_->getPhotoWithAsset(cloud, 600,
                              [&](std::shared_ptr<UIImage>, const PHImageResultInfo&, bool degraded) { finals.push_back(degraded); },
                              nullptr, false);
  advance(2);
  EXPECT_EQ(finals, std::vector<bool>{true});  // the thumbnail only
  finals.clear();
  std::vector<bool> progressOnMain;
  manager_->getPhotoWithAsset(
      cloud, 600, [&](std::shared_ptr<UIImage> image, const PHImageResultInfo&, bool degraded) {
        if (!degraded) {
          EXPECT_TRUE(image);
        }
        finals.push_back(degraded);
      },
      [&](double, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
        progressOnMain.push_back(RunLoop::main().isMainThread());
      },
      true);
  advance(2);
  // The extra parentheses stop the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(finals, (std::vector<bool>{true, false}));
  // Fixes the number of progress calls at four as well as their thread.
  EXPECT_EQ(progressOnMain, (std::vector<bool>(4, true)));
}

TEST_F(VNQMImageManagerMediaTest, FixOrientationTurnsEveryOrientationUpright) {
  // 3 x 2 pixels, each a different colour, so every turn and mirror shows.
  std::vector<uint8_t> rgba;
  // Pixel 0 is (0, 255, 0) and pixel 5 is (200, 55, 35), all opaque.
  for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), uint8_t(i * 7), 255});
  auto pixels = CGImage::withPixels(3, 2, rgba);
  manager_->setShouldFixOrientation(true);
  for (int o = 0; o < 8; ++o) {
    auto image = UIImage::imageWithCGImage(pixels, 1, UIImageOrientation(o));
    auto fixed = manager_->fixOrientation(image);
    ASSERT_TRUE(fixed) << o;
    EXPECT_EQ(fixed->imageOrientation(), UIImageOrientation::Up) << o;
    // Comparing pixels with the image's own upright rendering catches a wrong turn or mirror that
    // the orientation flag alone would not show.
    EXPECT_EQ(fixed->CGImage()->pixels(), image->uprightCGImage()->pixels()) << o;
  }
  manager_->setShouldFixOrientation(false);
  auto left = UIImage::imageWithCGImage(pixels, 1, UIImageOrientation::Left);
  EXPECT_EQ(manager_->fixOrientation(left), left);  // only while asked
}

TEST_F(VNQMImageManagerMediaTest, SavingMakesAssetsOnTheMainQueue) {
  // 2 x 2 pixels of four bytes each make the 16 bytes.
  auto pixels = CGImage::withPixels(2, 2, std::vector<uint8_t>(16, 200));
  std::vector<bool> onMain;
  manager_->savePhotoWithImage(UIImage::imageWithCGImage(pixels), [&](std::optional<NSError> error) {
    EXPECT_FALSE(error);
    onMain.push_back(RunLoop::main().isMainThread());
  });
  VideoFixture clip;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("movie.mp4"), clip));
  manager_->saveVideoWithUrl("file://" + dir_.file("movie.mp4"), [&](std::optional<NSError> error) {
    EXPECT_FALSE(error);
    onMain.push_back(RunLoop::main().isMainThread());
  });
  // Both callbacks write to a local by reference, so they have to run before the test ends.
  runUntilIdle();
  EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
  auto records = lib().records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].uniformTypeIdentifier, "public.jpeg");
  EXPECT_EQ(records[1].mediaType, 2);
  EXPECT_FALSE(fs::exists(dir_.file("movie.mp4")));  // moved into the library
  lib().setPermission(PhotoLibraryPermission::Denied);
  std::optional<NSError> refused;
  manager_->savePhotoWithImage(UIImage::imageWithCGImage(pixels), [&](std::optional<NSError> error) { refused = error; });
  runUntilIdle();
  EXPECT_TRUE(refused);
}

TEST_F(VNQMImageManagerMediaTest, ExportNamesKeepTheirAsset) {
  EXPECT_EQ(VNQMImageManager::exportFileName("IMG_0001.MOV", true), "IMG_0001_compressMedium.mp4");
  EXPECT_EQ(VNQMImageManager::exportFileName("IMG_0001.MOV", false), "IMG_0001_origin.mp4");
  const auto stamped = VNQMImageManager::exportFileName("", false);
  // "_origin.mp4" is 11 characters long, so this compares the exact ending while leaving the
  // generated front part open.
  EXPECT_EQ(stamped.substr(stamped.size() - 11), "_origin.mp4");
  EXPECT_NE(stamped.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
