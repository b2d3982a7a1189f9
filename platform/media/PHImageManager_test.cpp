/*
 * Runs the image manager against the simulated photo library, with small real pictures and videos
 * written to a temporary folder. A test adds an asset, makes a request, then lets the queues drain
 * with runUntilIdle or moves the clock with advance, and checks the answers collected so far. The
 * library is reset around each test, while the default manager is shared by them, so request
 * numbers carry on from one test to the next.
 */
#include "platform/media/PHImageManager.h"

#include <gtest/gtest.h>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {

class PHImageManagerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the library is reset while the base
    // fixture is still in place.
    MainQueueFixture::SetUp();
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
  }
  void TearDown() override {
    lib().reset();
    MainQueueFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // The file is written and imported even for a cloud asset; the flag is set on the record
  // afterwards. A simulated download therefore has nothing to fetch and just clears the flag. The
  // counter gives each picture its own file name.
  std::shared_ptr<PHAsset> add(int w, int h, bool cloud = false, int orientation = 1) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, "jpg", orientation));
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    record.value().cloudOnly = cloud;
    const auto id = lib().add(record.value());
    return PHAsset::fetchAssetsWithLocalIdentifiers({id})->firstObject();
  }
  // A flat copy of one answer. A width of 0 stands for a null image.
  struct Delivery {
    int width = 0, height = 0;
    bool degraded = false, inCloud = false, cancelled = false, error = false, onMain = false;
  };
  PHImageManager::ImageHandler recorder(std::vector<Delivery>& out) {
    // Keeps a reference to the caller's vector, so the vector has to live until the queues have
    // been drained.
    return [&out](std::shared_ptr<UIImage> image, const PHImageResultInfo& info) {
      Delivery d;
      if (image) d.width = image->CGImage()->width(), d.height = image->CGImage()->height();
      d.degraded = info.degraded, d.inCloud = info.inCloud, d.cancelled = info.cancelled, d.error = bool(info.error);
      d.onMain = RunLoop::main().isMainThread();
      out.push_back(d);
    };
  }
  TempDir dir_;
  int n_ = 0;
};

TEST_F(PHImageManagerTest, DegradedFirstThenTheFinalPictureAtTheTargetSize) {
  auto asset = add(400, 300);
  std::vector<Delivery> got;
  // The empty options mean Opportunistic delivery, which is why two answers are expected.
  PHImageManager::defaultManager().requestImageForAsset(asset, {100, 100}, PHImageContentMode::AspectFill, {},
                                                        recorder(got));
  runUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].degraded);
  EXPECT_LT(got[0].width, got[1].width);
  EXPECT_FALSE(got[1].degraded);
  EXPECT_EQ(got[1].height, 100);  // fills 100 x 100
  // Filling scales by 100/300, and 400 times that is 133.3, rounded up to 134; the tolerance of 1
  // covers either rounding.
  EXPECT_NEAR(got[1].width, 133, 1);
  EXPECT_TRUE(got[1].onMain);
  got.clear();
  PHImageRequestOptions once;
  // HighQualityFormat skips the degraded picture, so each of the next two requests adds a single
  // entry.
  once.deliveryMode = PHImageRequestOptionsDeliveryMode::HighQualityFormat;
  PHImageManager::defaultManager().requestImageForAsset(asset, {100, 100}, PHImageContentMode::AspectFit, once,
                                                        recorder(got));
  runUntilIdle();  // requests run side by side: one at a time keeps the order
  PHImageManager::defaultManager().requestImageForAsset(asset, PHImageManagerMaximumSize, PHImageContentMode::AspectFit,
                                                        once, recorder(got));
  runUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  // Fitting takes the smaller scale, 100/400, and so gives 100 x 75.
  EXPECT_EQ(got[0].width, 100);
  EXPECT_EQ(got[0].height, 75);
  EXPECT_EQ(got[1].width, 400);  // never enlarged beyond the picture
}

TEST_F(PHImageManagerTest, ACancelledRequestEndsWithACancelledAnswer) {
  auto asset = add(40, 30);
  std::vector<Delivery> got;
  auto id = PHImageManager::defaultManager().requestImageForAsset(asset, {10, 10}, PHImageContentMode::AspectFill, {},
                                                                  recorder(got));
  // The order is safe even if a worker has already decoded the picture: answers wait on the main
  // queue until runUntilIdle, and the cancel is looked up again there. The degraded answer is
  // dropped and the final one turned into the cancelled answer.
  PHImageManager::defaultManager().cancelImageRequest(id);
  runUntilIdle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].cancelled);
  EXPECT_EQ(got[0].width, 0);
}

TEST_F(PHImageManagerTest, ACloudOnlyPictureNeedsADownloadThatTheClockDrives) {
  auto asset = add(80, 60, true);
  std::vector<Delivery> got;
  // Network access is off by default, so the second answer carries the cloud mark and no picture.
  PHImageManager::defaultManager().requestImageForAsset(asset, {40, 40}, PHImageContentMode::AspectFill, {}, recorder(got));
  runUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].degraded);  // the thumbnail is on the phone
  EXPECT_GT(got[0].width, 0);
  EXPECT_TRUE(got[1].inCloud);
  EXPECT_EQ(got[1].width, 0);

  got.clear();
  std::vector<double> progress;
  PHImageRequestOptions network;
  network.networkAccessAllowed = true;
  network.deliveryMode = PHImageRequestOptionsDeliveryMode::HighQualityFormat;
  network.progressHandler = [&](double p, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
    progress.push_back(p);
  };
  PHImageManager::defaultManager().requestImageForAsset(asset, {40, 40}, PHImageContentMode::AspectFill, network,
                                                        recorder(got));
  runUntilIdle();
  // Draining the queues does not move the clock, so the download is still waiting for its first
  // step.
  EXPECT_TRUE(got.empty());
  // Half a second covers two steps of 0.25 s; the other two follow in the next advance, and the
  // last one delivers the picture.
  advance(0.5);
  EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5}));
  advance(0.5);
  ASSERT_EQ(got.size(), 1u);
  // 80 x 60 filling 40 x 40 scales by 40/60, which gives 54 x 40.
  EXPECT_EQ(got[0].height, 40);
  EXPECT_FALSE(got[0].degraded);
  EXPECT_FALSE(lib().record(asset->localIdentifier())->cloudOnly);  // downloaded now
}

TEST_F(PHImageManagerTest, AFailingDownloadEndsWithAnError) {
  auto asset = add(80, 60, true);
  lib().setDownloadsFail(true);
  std::vector<std::optional<std::vector<uint8_t>>> data;
  std::vector<bool> errors;
  PHImageRequestOptions network;
  network.networkAccessAllowed = true;
  PHImageManager::defaultManager().requestImageDataForAsset(
      asset, network, [&](std::optional<std::vector<uint8_t>> d, std::string, int64_t, const PHImageResultInfo& info) {
        data.push_back(std::move(d));
        errors.push_back(bool(info.error));
      });
  // The failure comes after 0.5 s. Two seconds is longer than a whole download, so a second answer
  // would also show up in the count.
  advance(2);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_FALSE(data[0]);
  EXPECT_TRUE(errors[0]);
  // The asset is marked as downloaded in the last step alone, which a failing download does not
  // reach.
  EXPECT_TRUE(lib().record(asset->localIdentifier())->cloudOnly);
}

TEST_F(PHImageManagerTest, DataOfTheCurrentOrOriginalVersion) {
  // The original is a JPEG with orientation 6 and the edit a PNG without one, so type and
  // orientation both tell which file was read.
  auto asset = add(40, 30, false, 6);
  ASSERT_TRUE(VNTestMedia::writePicture(dir_.file("edit.png"), 5, 5, "png"));
  lib().setEditedFile(asset->localIdentifier(), dir_.file("edit.png"));
  std::vector<std::string> types;
  std::vector<int64_t> orientations;
  auto record = [&](std::optional<std::vector<uint8_t>> d, std::string uti, int64_t o, const PHImageResultInfo&) {
    EXPECT_TRUE(d);
    types.push_back(uti);
    orientations.push_back(o);
  };
  PHImageRequestOptions original;
  original.version = PHImageRequestOptionsVersion::Original;
  PHImageManager::defaultManager().requestImageDataForAsset(asset, {}, record);
  // Drained between the requests, because two at once could answer in either order.
  runUntilIdle();
  PHImageManager::defaultManager().requestImageDataForAsset(asset, original, record);
  runUntilIdle();
  EXPECT_EQ(types, (std::vector<std::string>{"public.png", "public.jpeg"}));
  EXPECT_EQ(orientations, (std::vector<int64_t>{1, 6}));
}

TEST_F(PHImageManagerTest, AVideosPlayerItemPlaysItsFile) {
  VideoFixture clip;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("clip.mp4"), clip));
  auto record = PhotoLibraryImport::recordForFile(dir_.file("clip.mp4"), {}, false);
  ASSERT_TRUE(record.ok());
  auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
  std::shared_ptr<AVPlayerItem> item;
  PHImageManager::defaultManager().requestPlayerItemForVideo(
      asset, {}, [&](std::shared_ptr<AVPlayerItem> answer, const PHImageResultInfo&) { item = answer; });
  runUntilIdle();
  ASSERT_TRUE(item);  // a file URL, not a bare path the player refuses
  // A result of 0 from rfind at position 0 means that the URL starts with the scheme.
  EXPECT_EQ(item->URL().rfind("file://", 0), 0u);
  runUntilIdle();
  EXPECT_EQ(item->status(), AVPlayerItemStatus::ReadyToPlay);
  EXPECT_NEAR(item->duration(), 1.0, 0.05);
}

TEST_F(PHImageManagerTest, ACloudOnlyVideoShowsItsPictureAtOnceAndDownloadsOnlyItsMovie) {
  VideoFixture clip;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("clip.mp4"), clip));
  auto record = PhotoLibraryImport::recordForFile(dir_.file("clip.mp4"), {}, false);
  ASSERT_TRUE(record.ok());
  record.value().cloudOnly = true;
  auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
  // Set before the picture request: if the picture took the download path, it could not arrive
  // within runUntilIdle.
  lib().setDownloadsFail(true);
  std::vector<Delivery> pictures;
  PHImageRequestOptions quality;
  quality.deliveryMode = PHImageRequestOptionsDeliveryMode::HighQualityFormat;
  PHImageManager::defaultManager().requestImageForAsset(asset, {32, 24}, PHImageContentMode::AspectFill, quality,
                                                        recorder(pictures));
  runUntilIdle();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_GT(pictures[0].width, 0);
  // The picture comes from the movie's first frame without a cloud mark, though the record is
  // still cloud-only.
  EXPECT_FALSE(pictures[0].inCloud);
  std::vector<bool> movies, errors;
  PHVideoRequestOptions network;
  network.networkAccessAllowed = true;
  // The same request is made twice, first with downloads failing and then with them working, to
  // show that a failure does not spoil a later try.
  auto requestMovie = [&] {
    PHImageManager::defaultManager().requestAVAssetForVideo(asset, network,
                                                            [&](std::shared_ptr<AVAsset> media, const PHImageResultInfo& info) {
                                                              movies.push_back(media != nullptr);
                                                              errors.push_back(bool(info.error));
                                                            });
  };
  requestMovie();
  // Lets the first request finish before the setting changes, since the download looks at it when
  // it reaches the halfway step.
  advance(2);
  lib().setDownloadsFail(false);
  requestMovie();
  advance(2);
  // The first try gives no movie and an error, the second a movie and no error; just one answer
  // came for each.
  EXPECT_EQ(movies, (std::vector<bool>{false, true}));
  EXPECT_EQ(errors, (std::vector<bool>{true, false}));
  EXPECT_FALSE(lib().record(asset->localIdentifier())->cloudOnly);
}

}  // namespace
