/*
 * Writes small media files into a temporary directory, loads them and compares the description
 * with what was written. The readable files load on the test's own thread; the unreadable ones go
 * through the global queue, with a semaphore to wait for the completion.
 */
#include "platform/media/AVURLAsset.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileUtil.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

TEST(AVURLAssetTest, VideoTrackSizeTransformRatesAndMetadata) {
  TempDir dir;
  VideoFixture fixture;
  fixture.width = 64, fixture.height = 48, fixture.frames = 30, fixture.fps = 25;
  // A quarter turn that sends (x, y) to (48 - y, x). The shift by 48, the coded height, brings the
  // turned picture back to positive coordinates, where it takes up 48 x 64.
  fixture.transform = {0, 1, -1, 0, 48, 0};
  fixture.title = "Clip";
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));

  auto asset = AVURLAsset::URLAssetWithURL("file://" + dir.file("v.mp4"));
  ASSERT_EQ(asset->loadSynchronously(), std::nullopt);
  EXPECT_EQ(asset->statusOfValueForKey("duration"), AVKeyValueStatus::Loaded);
  // 30 frames at 25 a second last 1.2 s.
  EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 1.2, 0.05);
  auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
  ASSERT_EQ(video.size(), 1u);
  // The natural size stays 64 x 48 as coded; the turn is reported only through the transform.
  EXPECT_EQ(video[0].naturalWidth, 64);
  EXPECT_EQ(video[0].naturalHeight, 48);
  EXPECT_EQ(video[0].preferredTransform.a, 0);
  EXPECT_EQ(video[0].preferredTransform.b, 1);
  EXPECT_EQ(video[0].preferredTransform.c, -1);
  EXPECT_EQ(video[0].preferredTransform.d, 0);
  EXPECT_FLOAT_EQ(video[0].nominalFrameRate, 25);
  EXPECT_GT(video[0].estimatedDataRate, 0);
  // An MP4 whose major brand does not begin with "qt" reports the iTunes format.
  ASSERT_EQ(asset->availableMetadataFormats(), std::vector<std::string>{AVMetadataFormatiTunesMetadata});
  std::string title;
  for (const auto& item : asset->metadataForFormat(AVMetadataFormatiTunesMetadata))
    if (item.commonKey == "title") title = item.stringValue;
  EXPECT_EQ(title, "Clip");
}

TEST(AVURLAssetTest, UnrotatedVideoHasTheIdentity) {
  TempDir dir;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mov"), VideoFixture{}));
  // A plain path without a scheme is accepted as well.
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("v.mov"));
  ASSERT_EQ(asset->loadSynchronously(), std::nullopt);
  auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].preferredTransform, AVAffineTransform{});
}

TEST(AVURLAssetTest, AudioHasNoVideoTrack) {
  TempDir dir;
  ASSERT_TRUE(MediaFixtures::writeAudio(dir.file("a.wav"), 2.5));
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("a.wav"));
  ASSERT_EQ(asset->loadSynchronously(), std::nullopt);
  EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 2.5, 0.01);
  EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeVideo).empty());
  EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
}

TEST(AVURLAssetTest, UnreadableFilesFailEveryKeyAsynchronously) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("x.mp4"), "not a movie at all"));
  // One file exists but holds no media, the other does not exist. Their error codes may differ, so
  // only the domain is compared below.
  for (const std::string& path : {dir.file("x.mp4"), dir.file("missing.mp4")}) {
    auto asset = AVURLAsset::URLAssetWithURL(path);
    EXPECT_EQ(asset->statusOfValueForKey("duration"), AVKeyValueStatus::Unknown);
    // The completion signals this local by reference, so the wait must come before the loop body
    // ends.
    DispatchSemaphore done(0);
    asset->loadValuesAsynchronouslyForKeys({"duration", "tracks"}, [&] { done.signal(); });
    done.wait();
    NSError error;
    EXPECT_EQ(asset->statusOfValueForKey("duration", &error), AVKeyValueStatus::Failed) << path;
    EXPECT_EQ(error.domain, AVFoundationErrorDomain);
    EXPECT_TRUE(asset->tracks().empty());
  }
}
