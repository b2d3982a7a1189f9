/*
 * Checks the video reader and the compressor against files made in a temporary folder. Clips
 * written by VNTestMedia or MediaFixtures go through VNVideoInfoModel, and the results are
 * measured by playing the output or by loading the same file with AVURLAsset. Compression is
 * asynchronous, so those tests go through the fixture's compress, which waits for the answer.
 */
#include "platform/core/media/VNVideoInfoModel.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/MediaFixtures.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
class VNVideoInfoModelTest : public MainQueueFixture {
 protected:
  // Runs the compressor and waits for its completion.
  nlohmann::json compress(const std::string& source, const std::string& output, int64_t bitRate, double fps,
                          double width, double height) {
    nlohmann::json answer;
    bool done = false;
    VNVideoInfoModel::compressVideoWithVideoUrl("file://" + source, output, bitRate, fps, width, height,
                                                [&](const nlohmann::json& result) {
                                                  answer = result;
                                                  done = true;
                                                });
    // The completion writes to this function's locals by reference, so the queued work must have
    // run before they go out of scope.
    runUntilIdle();
    EXPECT_TRUE(done);
    return answer;
  }
};
}  // namespace

TEST_F(VNVideoInfoModelTest, ReadsTheFirstVideoTrack) {
  TempDir dir;
  // 30 frames at 30 per second make the 1.0 second expected below.
  ASSERT_TRUE(VNTestMedia::writeClip(dir.file("clip.mp4"), 320, 240, 30, 30, true));
  auto info = VNVideoInfoModel::videoInfoWithPath(dir.file("clip.mp4"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->naturalWidth, 320);
  EXPECT_EQ(info->naturalHeight, 240);
  EXPECT_NEAR(info->frameRate, 30, 0.01);
  EXPECT_NEAR(info->duration, 1.0, 0.1);
  EXPECT_TRUE(info->hasAudio);
  EXPECT_FALSE(VNVideoInfoModel::videoInfoWithPath(dir.file("missing.mp4")));
}

TEST_F(VNVideoInfoModelTest, ReadsTheTurnAndTheFactsTheAssetReads) {
  TempDir dir;
  VideoFixture portrait;
  // 30 frames at 25 per second last 30 / 25 = 1.2 seconds, checked at the end.
  portrait.frames = 30, portrait.fps = 25;
  // A quarter turn shifted by 48: the point (x, y) goes to (48 - y, x).
  portrait.transform = {0, 1, -1, 0, 48, 0};
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("portrait.mp4"), portrait));
  auto info = VNVideoInfoModel::videoInfoWithPath("file://" + dir.file("portrait.mp4"));
  ASSERT_TRUE(info);
  // A second, separate load gives the reference values; they are compared exactly because the
  // model takes them over without arithmetic.
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("portrait.mp4"));
  ASSERT_EQ(asset->loadSynchronously(), std::nullopt);
  const auto track = asset->tracksWithMediaType(AVMediaTypeVideo).at(0);
  EXPECT_EQ(info->preferredTransform, portrait.transform);
  EXPECT_EQ(info->naturalWidth, track.naturalWidth);
  EXPECT_EQ(info->naturalHeight, track.naturalHeight);
  EXPECT_EQ(info->frameRate, track.nominalFrameRate);
  EXPECT_EQ(info->duration, CMTimeGetSeconds(asset->duration()));
  EXPECT_NEAR(info->duration, 1.2, 0.05);
}

TEST_F(VNVideoInfoModelTest, CompressesToTheAskedRateSizeAndBitRate) {
  TempDir dir;
  // 60 frames at 30 per second last 2 seconds, so at 25 per second the output must hold 2 x 25 =
  // 50 frames.
  ASSERT_TRUE(VNTestMedia::writeClip(dir.file("clip.mp4"), 640, 360, 30, 60, true));
  auto answer = compress(dir.file("clip.mp4"), dir.file("out.mp4"), 1500000, 25, 192, 108);
  // A failed run has no tempFilePath, so the empty default is compared instead and the dump shows
  // the error text.
  ASSERT_EQ(answer.value("tempFilePath", ""), dir.file("out.mp4")) << answer.dump();
  EXPECT_EQ(answer["size"], static_cast<int64_t>(std::filesystem::file_size(dir.file("out.mp4"))));

  auto played = VNTestMedia::play(dir.file("out.mp4"));
  ASSERT_TRUE(played.ok);
  EXPECT_EQ(played.width, 192);
  EXPECT_EQ(played.height, 108);
  EXPECT_NEAR(played.frameRate, 25, 0.01);
  EXPECT_EQ(played.frames, 50);
  EXPECT_NEAR(played.duration, 2.0, 0.05);
  // The encoder only aims at the rate, so anything from 1,125,000 to 1,875,000 passes.
  EXPECT_NEAR(played.videoBitRate, 1500000, 1500000 * 0.25);
  EXPECT_TRUE(played.hasAudio);
  EXPECT_NEAR(played.audioDuration, 2.0, 0.1);
  EXPECT_EQ(VNVideoInfoModel::videoInfoWithPath(dir.file("out.mp4"))->videoCodec, "h264");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp4.part")));
}

TEST_F(VNVideoInfoModelTest, OddSizesAreMadeEvenAndSilentClipsStaySilent) {
  TempDir dir;
  ASSERT_TRUE(VNTestMedia::writeClip(dir.file("clip.mp4"), 320, 240, 24, 24, false));
  auto answer = compress(dir.file("clip.mp4"), dir.file("out.mp4"), 500000, 48, 97, 73);
  ASSERT_TRUE(answer.contains("tempFilePath")) << answer.dump();
  auto played = VNTestMedia::play(dir.file("out.mp4"));
  // Odd sizes go down to the even number below: 97 x 73 becomes 96 x 72.
  EXPECT_EQ(played.width, 96);
  EXPECT_EQ(played.height, 72);
  EXPECT_EQ(played.frames, 48);  // one second at 48 frames per second
  EXPECT_FALSE(played.hasAudio);
}

TEST_F(VNVideoInfoModelTest, FailuresLeaveNoFile) {
  TempDir dir;
  std::ofstream(dir.file("not-a-video.mp4")) << "text";
  // One source does not exist, the other exists but holds no video; both must answer with an error
  // and leave neither the output nor its ".part" file.
  for (const auto& source : {dir.file("missing.mp4"), dir.file("not-a-video.mp4")}) {
    auto answer = compress(source, dir.file("out.mp4"), 1500000, 25, 100, 100);
    EXPECT_TRUE(answer.contains("error")) << source;
    EXPECT_FALSE(answer.contains("tempFilePath"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp4")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp4.part")));
  }
}
