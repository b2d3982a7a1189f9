#include "platform/media/AVAssetReaderTrackOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/graphics/CGImage.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {
int numberOf(const CVPixelBuffer& buffer) {
  auto image = CVPixelBufferCreateImage(buffer);
  return image ? MediaFixtures::frameNumberOf(*image) : -1;
}

std::vector<int16_t> soundOf(const std::shared_ptr<AVAsset>& asset) {
  auto reader = AVAssetReader::assetReaderWithAsset(asset);
  if (!reader) return {};
  auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
      asset->tracksWithMediaType(AVMediaTypeAudio).front(), std::optional<AVAudioSettings>{});
  reader->addOutput(output);
  if (!reader->startReading()) return {};
  std::vector<int16_t> pcm;
  for (auto sample = output->copyNextSampleBuffer(); sample; sample = output->copyNextSampleBuffer())
    pcm.insert(pcm.end(), sample->pcm.begin(), sample->pcm.end());
  return reader->status() == AVAssetReaderStatus::Completed ? pcm : std::vector<int16_t>{};
}
}  // namespace

// Without copies the output decodes into buffers it uses again, but never one a holder still
// has: every tenth sample is kept to the end and must still show its own picture.
TEST(AVAssetReaderTrackOutputTest, ReusedBuffersNeverOverwriteAPictureStillHeld) {
  TempDir dir;
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 40, fixture.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
  for (const bool copies : {true, false}) {
    SCOPED_TRACE(copies ? "copies" : "reuses");
    auto reader = AVAssetReader::assetReaderWithAsset(AVURLAsset::URLAssetWithURL(dir.file("v.mp4")));
    ASSERT_TRUE(reader);
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
        reader->asset()->tracksWithMediaType(AVMediaTypeVideo).front(), std::optional<AVPixelBufferAttributes>{});
    output->setAlwaysCopiesSampleData(copies);
    reader->addOutput(output);
    ASSERT_TRUE(reader->startReading());
    std::vector<std::shared_ptr<CMSampleBuffer>> held;
    std::vector<std::weak_ptr<const CVPixelBuffer>> passedOn;
    int index = 0, reused = 0;
    for (auto sample = output->copyNextSampleBuffer(); sample; sample = output->copyNextSampleBuffer(), ++index) {
      ASSERT_TRUE(sample->imageBuffer);
      EXPECT_EQ(numberOf(*sample->imageBuffer), index);
      const auto& buffer = sample->imageBuffer;
      reused += std::any_of(passedOn.begin(), passedOn.end(), [&](const auto& old) { return old.lock() == buffer; });
      if (index % 10 == 0) held.push_back(sample);
      else passedOn.push_back(buffer);
    }
    EXPECT_EQ(index, fixture.frames);
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(numberOf(*held[i]->imageBuffer), static_cast<int>(10 * i));
    // Pictures let go come back as later ones only without copies.
    if (copies) EXPECT_EQ(reused, 0);
    else EXPECT_GE(reused, fixture.frames - 12);
  }
}

// Readers take the streams' parameters the asset's load found instead of probing the file
// again; a file written anew since the load is probed again and reads as what it now holds.
TEST(AVAssetReaderTrackOutputTest, AFileRewrittenSinceTheLoadIsProbedAgain) {
  TempDir dir;
  VideoFixture before;
  before.width = 96, before.height = 64, before.frames = 10, before.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), before));
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("v.mp4"));
  ASSERT_FALSE(asset->loadSynchronously());
  VideoFixture after = before;
  after.width = 160, after.height = 96;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), after));

  auto reader = AVAssetReader::assetReaderWithAsset(asset);
  ASSERT_TRUE(reader);
  auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
      asset->tracksWithMediaType(AVMediaTypeVideo).front(), std::optional<AVPixelBufferAttributes>{});
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  int index = 0;
  for (auto sample = output->copyNextSampleBuffer(); sample; sample = output->copyNextSampleBuffer(), ++index) {
    ASSERT_TRUE(sample->imageBuffer);
    EXPECT_EQ(sample->imageBuffer->width, after.width) << index;
    EXPECT_EQ(sample->imageBuffer->height, after.height) << index;
  }
  EXPECT_EQ(index, after.frames);
  EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
}

// A sound read with the streams' parameters of the load is the one read after probing the
// file again (its modification time changed), to the sample.
TEST(AVAssetReaderTrackOutputTest, ASoundReadWithTheLoadsProbeIsTheOneProbedAgain) {
  TempDir dir;
  const std::string path = dir.file("tone.wav");
  ASSERT_TRUE(MediaFixtures::writeTone(path, 1.5, 440));
  auto asset = AVURLAsset::URLAssetWithURL(path);
  ASSERT_FALSE(asset->loadSynchronously());
  const std::vector<int16_t> taken = soundOf(asset);
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const std::vector<int16_t> probed = soundOf(asset);
  EXPECT_EQ(taken.size(), 2u * 66150);  // 1.5 s of stereo at 44,100 Hz
  EXPECT_TRUE(taken == probed);
}
