/*
 * Checks the asset helpers against compositions built in memory for the rotation, and against
 * small media files written to a temporary directory for the image and the size. The sound-only
 * file covers the failing paths and their log lines.
 */
#include "editor/video/AVAssetHXAssetDegress.h"

#include <gtest/gtest.h>

#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"

TEST(AVAssetHXAssetDegressTest, DegreesOfTheFourTurnsAndOfNone) {
  struct Case {
    CGAffineTransform transform;
    // The half-size matrix is no turn at all and must read as 0, just like the identity.
    int degrees;
  } cases[] = {{{0, 1, -1, 0, 0, 0}, 90}, {{0, -1, 1, 0, 0, 0}, 270}, {{-1, 0, 0, -1, 0, 0}, 180},
               {CGAffineTransformIdentity, 0}, {{0.5, 0, 0, 0.5, 0, 0}, 0}};
  for (const auto& c : cases) {
    auto composition = AVMutableComposition::composition();
    composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0)->setPreferredTransform(c.transform);
    EXPECT_EQ(hx_degressFromVideo(*composition), c.degrees) << c.degrees;
  }
  // A track of another media type must not be taken for the picture.
  auto sound = AVMutableComposition::composition();
  sound->addMutableTrackWithMediaType(AVMediaTypeAudio, 0);
  EXPECT_EQ(hx_degressFromVideo(*sound), 0);
}

TEST(AVAssetHXAssetDegressTest, FirstImageIsUprightAndFitted) {
  TempDir dir;
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 5, fixture.numbered = true;
  // The quarter turn sends y to -y, and the shift of 64, the frame's height, brings the picture
  // back to positive coordinates.
  fixture.transform = {0, 1, -1, 0, 64, 0};
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("v.mp4"));
  ASSERT_EQ(asset->loadSynchronously(), std::nullopt);
  EXPECT_EQ(videoNaturalSize(*asset), (CGSize{64, 96}));
  NSError error;
  // The requested size is exactly half of the upright 64 by 96, so fitting loses nothing to the
  // aspect ratio and both sides can be compared exactly.
  auto image = hx_firstImageWithSize(asset, {32, 48}, &error);
  ASSERT_TRUE(image) << error.localizedDescription();
  EXPECT_EQ(image->CGImage()->width(), 32);
  EXPECT_EQ(image->CGImage()->height(), 48);
  EXPECT_EQ(image->CGImage()->alphaInfo(), CGImageAlphaInfo::NoneSkipFirst);
}

TEST(AVAssetHXAssetDegressTest, WithoutAVideoTrackNothingAndALogLine) {
  TempDir dir;
  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("a.wav"), 1, 440));
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("a.wav"));
  // Emptied first, so that the two lines counted below come from the two calls in this test and
  // their order can be checked.
  SystemLog::clear();
  NSError error;
  EXPECT_EQ(hx_firstImageWithSize(asset, {100, 100}, &error), nullptr);
  EXPECT_EQ(error.domain, "AVFoundationErrorDomain");
  EXPECT_EQ(videoNaturalSize(*asset), CGSizeZero);
  const auto lines = SystemLog::lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("thumbnailImageGenerationError ", 0), 0u);
  EXPECT_EQ(lines[1], "Error reading the transformed video track");
}
