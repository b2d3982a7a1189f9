/*
 * Checks which frame a time leads to, and how the picture is sized and turned, on videos written
 * for each test. Numbered fixtures let a test read the frame number back from the picture itself.
 * The frames run at 25 a second, so a time multiplied by 25 and rounded down is the expected
 * number.
 */
#include "platform/media/AVAssetImageGenerator.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

TEST(AVAssetImageGeneratorTest, PicturesAtTimesOneFailingTimeNotStoppingTheRest) {
  TempDir dir;
  VideoFixture fixture;
  // 50 frames make 2 s, so 1.9 s below is inside the video and 7 s is past its end.
  fixture.width = 96, fixture.height = 64, fixture.frames = 50, fixture.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
  auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(dir.file("v.mp4")));
  CMTime actual;
  NSError error;
  // 1.0 s is exactly where frame 25 begins, and the frame starting there is the one expected, not
  // the one before it.
  auto image = generator->copyCGImageAtTime(CMTimeMakeWithSeconds(1.0, 600), &actual, &error);
  ASSERT_TRUE(image) << error.localizedDescription();
  EXPECT_EQ(MediaFixtures::frameNumberOf(*image), 25);
  EXPECT_FALSE(image->hasAlpha());

  struct Answer {
    double requested;
    int number;
    AVAssetImageGeneratorResult result;
  };
  std::vector<Answer> answers;
  // The handler uses this and the answers by reference from another thread, so the test must wait
  // before leaving. The answers need no lock: a batch gives them one at a time, and the semaphore
  // orders the last write before the reads.
  DispatchSemaphore done(0);
  // Set before the batch starts, as its worker reads it. 96x64 shrinks to 48x32, hence the width
  // checked in the handler.
  generator->setMaximumSize({48, 48});
  // 0.5 s falls in the middle of frame 12 (12.5) and 1.9 s in the middle of frame 47 (47.5). The
  // failing time sits between them to show that the batch goes on.
  generator->generateCGImagesAsynchronouslyForTimes(
      {CMTimeMakeWithSeconds(0.5, 600), CMTimeMakeWithSeconds(7, 600), CMTimeMakeWithSeconds(1.9, 600)},
      [&](CMTime requested, std::shared_ptr<const CGImage> picture, CMTime, AVAssetImageGeneratorResult result,
          std::optional<NSError>) {
        // -2 marks an answer that came without a picture.
        answers.push_back({CMTimeGetSeconds(requested), picture ? MediaFixtures::frameNumberOf(*picture) : -2, result});
        if (picture) {
          EXPECT_EQ(picture->width(), 48);
        }
        // Failed answers count too, so three are due whatever the results.
        if (answers.size() == 3) done.signal();
      });
  done.wait();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].number, 12);
  EXPECT_EQ(answers[1].result, AVAssetImageGeneratorResult::Failed);
  EXPECT_EQ(answers[2].number, 47);
  EXPECT_EQ(answers[2].result, AVAssetImageGeneratorResult::Succeeded);
}

TEST(AVAssetImageGeneratorTest, TheTrackTransformTurnsPicturesUpright) {
  TempDir dir;
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 5, fixture.numbered = true;
  // Maps (x, y) to (64 - y, x): the 64 moves the turned picture back into view, and 96x64 becomes
  // 64x96.
  fixture.transform = {0, 1, -1, 0, 64, 0};  // a quarter turn clockwise
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
  auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(dir.file("v.mp4")));
  // The transform is off by default, so this picture keeps its coded size. Both out pointers may
  // be null.
  auto coded = generator->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr);
  ASSERT_TRUE(coded);
  EXPECT_EQ(coded->width(), 96);
  generator->setAppliesPreferredTrackTransform(true);
  auto upright = generator->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->width(), 64);
  EXPECT_EQ(upright->height(), 96);
  // The coded top-left corner is now at the top-right.
  const auto p = upright->pixelAt(61, 2);
  EXPECT_GT(p[0], 180);
  EXPECT_LT(p[1], 80);
  EXPECT_FALSE(MediaFixtures::topLeftIsRed(*upright));
}

// The codec library's scaler writes rows in whole blocks: 1080 and 1000 pixels of BGRA end
// 32 bytes into one, 1084 16 bytes; 720 and 1920 end on one. Each picture twice, as the
// editor's result and poster ask for the same picture again.
TEST(AVAssetImageGeneratorTest, PicturesOfAnyWidthComeWholeCallAfterCall) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1080, 192}, Size{1000, 64}, Size{1084, 64}, Size{720, 64}, Size{1920, 64}}) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    TempDir dir;
    VideoFixture fixture;
    fixture.width = size.width, fixture.height = size.height, fixture.frames = 3, fixture.numbered = true;
    ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(dir.file("v.mp4")));
    generator->setAppliesPreferredTrackTransform(true);
    for (int call = 0; call < 2; ++call) {
      NSError error;
      // A moment just after the start, well within the first frame, which lasts 24/600 s.
      auto image = generator->copyCGImageAtTime(CMTimeMake(1, 600), nullptr, &error);
      ASSERT_TRUE(image) << error.localizedDescription();
      EXPECT_EQ(image->width(), size.width);
      EXPECT_EQ(image->height(), size.height);
      EXPECT_TRUE(MediaFixtures::topLeftIsRed(*image));
      // The last pixel of the last row shows whether the rows came through to their end. The
      // margin of 12 allows for lossy coding.
      const auto corner = image->pixelAt(size.width - 1, size.height - 1);  // the fixture's grey
      EXPECT_NEAR(corner[0], 130, 12);
      EXPECT_NEAR(corner[2], 130, 12);
    }
  }
}
