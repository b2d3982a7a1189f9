/*
 * Builds compositions from generated clips and reads them back through asset readers, checking
 * both the edit lists and the decoded frames and sound. The fixture writes a numbered video and a
 * steady tone, so a test can tell which source frame it got and whether the pitch held. Tests load
 * a file, insert its track, take a snapshot with track() and pass that to a reader output. Times
 * are compared as text or seconds to keep failures readable.
 */
#include "platform/media/AVMutableComposition.h"

#include <gtest/gtest.h>

#include "platform/media/AVAssetReader.h"
#include "platform/media/AVAssetReaderAudioMixOutput.h"
#include "platform/media/AVAssetReaderTrackOutput.h"
#include "platform/media/AVAssetReaderVideoCompositionOutput.h"
#include "platform/media/AVURLAsset.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {
// A load error is reported with the path but does not stop the test, and the asset is returned
// either way.
std::shared_ptr<AVURLAsset> loaded(const std::string& path) {
  auto asset = AVURLAsset::URLAssetWithURL(path);
  EXPECT_EQ(asset->loadSynchronously(), std::nullopt) << path;
  return asset;
}

CMTime seconds(double s) { return CMTimeMakeWithSeconds(s, 600); }

// Writes start+duration, not start and end: "4.000+2.000" covers 4 to 6 seconds.
std::string text(const CMTimeRange& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f+%.3f", CMTimeGetSeconds(r.start), CMTimeGetSeconds(r.duration));
  return buffer;
}

// Every sample of an output.
std::vector<std::shared_ptr<CMSampleBuffer>> readAll(AVAssetReaderOutput& output) {
  // A null sample ends the loop on failure as well as at the end of the media, so tests that care
  // check the reader's status afterwards.
  std::vector<std::shared_ptr<CMSampleBuffer>> samples;
  while (auto sample = output.copyNextSampleBuffer()) samples.push_back(sample);
  return samples;
}

class AVMutableCompositionTest : public ::testing::Test {
 protected:
  // 250 frames at 25 per second make the clip 10 seconds long, the same as the tone, so one range
  // fits both. The assertions stop a test here if its media could not be written.
  void SetUp() override {
    VideoFixture video;
    video.width = 96, video.height = 64, video.fps = 25, video.frames = 250, video.numbered = true;
    ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("clip.mp4"), video));
    ASSERT_TRUE(MediaFixtures::writeTone(dir.file("tone.wav"), 10, 1000));
  }
  TempDir dir;
};
}  // namespace

TEST_F(AVMutableCompositionTest, TrackIdsAreChosenOrKept) {
  auto composition = AVMutableComposition::composition();
  EXPECT_EQ(composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 100)->trackID(), 100);
  EXPECT_EQ(composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 200)->trackID(), 200);
  EXPECT_EQ(composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0)->trackID(), 201);
  // Ids are unique across media types: 100 belongs to a video track, so an audio track can't have
  // it. The refused call leaves no track behind, which is why two audio tracks are counted below.
  EXPECT_EQ(composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 100), nullptr);
  EXPECT_EQ(composition->tracksWithMediaType(AVMediaTypeAudio).size(), 2u);
}

TEST_F(AVMutableCompositionTest, AToneLoopedUnderTenSecondsIsPiecesOfItsLength) {
  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("short.wav"), 3, 440));
  auto tone = loaded(dir.file("short.wav"));
  const AVAssetTrack source = tone->tracksWithMediaType(AVMediaTypeAudio).front();
  auto composition = AVMutableComposition::composition();
  auto track = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0);
  const CMTime total = seconds(10);
  for (CMTime at = kCMTimeZero; at < total;) {
    // The last piece is cut to what remains: after three pieces of 3 seconds, 1 second is left.
    // Inserting at the current end each time leaves nothing to shift and no gaps.
    const CMTime length = CMTimeMinimum(tone->duration(), CMTimeSubtract(total, at));
    ASSERT_TRUE(track->insertTimeRange({kCMTimeZero, length}, source, at));
    at = CMTimeAdd(at, length);
  }
  std::vector<std::string> pieces;
  for (const auto& segment : track->segments()) pieces.push_back(text(segment.target) + (segment.empty ? " gap" : ""));
  EXPECT_EQ(pieces, (std::vector<std::string>{"0.000+3.000", "3.000+3.000", "6.000+3.000", "9.000+1.000"}));
  EXPECT_EQ(CMTimeGetSeconds(composition->duration()), 10);

  auto reader = AVAssetReader::assetReaderWithAsset(composition);
  // track() is a snapshot, so it is taken after the last insertion.
  auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track->track(), std::optional<AVAudioSettings>{});
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  int64_t frames = 0;
  for (const auto& sample : readAll(*output)) frames += sample->numSamples();
  // 10 seconds at 44100 frames per second, so no samples are lost or doubled at the three joins.
  EXPECT_EQ(frames, 441000);
  EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
}

TEST_F(AVMutableCompositionTest, InsertingPastTheEndLeavesAGapAndBadRangesFail) {
  auto clip = loaded(dir.file("clip.mp4"));
  const AVAssetTrack source = clip->tracksWithMediaType(AVMediaTypeVideo).front();
  auto track = AVMutableComposition::composition()->addMutableTrackWithMediaType(AVMediaTypeVideo, 0);
  // The track is empty, so inserting at 4 first creates a gap from 0 to 4, and the media follows
  // as the second segment.
  ASSERT_TRUE(track->insertTimeRange({seconds(1), seconds(2)}, source, seconds(4)));
  auto segments = track->segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_TRUE(segments[0].empty);
  EXPECT_EQ(text(segments[1].target), "4.000+2.000");
  EXPECT_EQ(text(segments[1].source), "1.000+2.000");
  NSError error;
  // The clip ends at 10 seconds, so a range starting at 20 has no media at all. The next call
  // passes no error object, which is allowed.
  EXPECT_FALSE(track->insertTimeRange({seconds(20), seconds(1)}, source, kCMTimeZero, &error));
  EXPECT_EQ(error.domain, AVFoundationErrorDomain);
  EXPECT_FALSE(track->insertTimeRange(kCMTimeRangeInvalid, source, kCMTimeZero));
}

TEST_F(AVMutableCompositionTest, ScaledToHalfItReadsEverySourceFrameAndTheToneKeepsItsPitch) {
  auto clip = loaded(dir.file("clip.mp4"));
  auto tone = loaded(dir.file("tone.wav"));
  auto composition = AVMutableComposition::composition();
  auto video = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 100);
  auto audio = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 200);
  ASSERT_TRUE(video->insertTimeRange({kCMTimeZero, seconds(10)}, clip->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero));
  ASSERT_TRUE(audio->insertTimeRange({kCMTimeZero, seconds(10)}, tone->tracksWithMediaType(AVMediaTypeAudio).front(), kCMTimeZero));
  // Scaling through the composition halves both tracks at once, keeping picture and sound the same
  // length. The snapshots for the outputs must come after this.
  composition->scaleTimeRange({kCMTimeZero, seconds(10)}, seconds(5));
  EXPECT_DOUBLE_EQ(CMTimeGetSeconds(composition->duration()), 5);

  auto reader = AVAssetReader::assetReaderWithAsset(composition);
  AVPixelBufferAttributes bgra;
  bgra.pixelFormatType = kCVPixelFormatType_32BGRA;
  auto frames = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(video->track(), bgra);
  auto sound = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(audio->track(), AVAudioSettings{});
  reader->addOutput(frames);
  reader->addOutput(sound);
  ASSERT_TRUE(reader->startReading());

  std::vector<int> numbers;
  // Start values outside the expected 0 to 5 seconds, so the first sample replaces both.
  double first = 99, last = -1;
  for (const auto& sample : readAll(*frames)) {
    const double t = CMTimeGetSeconds(sample->presentationTimeStamp);
    first = std::min(first, t), last = std::max(last, t);
    numbers.push_back(MediaFixtures::frameNumberOf(*CVPixelBufferCreateImage(*sample->imageBuffer)));
  }
  ASSERT_EQ(numbers.size(), 250u);
  // Number equal to index means no frame was dropped, repeated or reordered, even though they now
  // come twice as fast.
  for (int i = 0; i < 250; ++i) ASSERT_EQ(numbers[static_cast<size_t>(i)], i) << "sample " << i;
  EXPECT_GE(first, 0);
  EXPECT_LT(last, 5);
  // Frames 0.04 seconds apart are now 0.02 apart, so the last of 250 starts at 4.98.
  EXPECT_NEAR(last, 249 * 0.02, 1e-6);

  std::vector<int16_t> pcm;
  for (const auto& sample : readAll(*sound)) {
    EXPECT_EQ(sample->sampleRate, 44100);
    EXPECT_EQ(sample->channels, 2);
    pcm.insert(pcm.end(), sample->pcm.begin(), sample->pcm.end());
  }
  // The samples are interleaved stereo, so half the count is frames: 5 seconds at 44100 is 220500.
  EXPECT_EQ(pcm.size() / 2, 220500u);
  // Plain double speed playback would raise the tone to 2000 Hz; staying near 1000 shows that the
  // time was compressed without moving the pitch.
  EXPECT_NEAR(MediaFixtures::toneFrequency(pcm, 2, 44100), 1000, 5);
  EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
}

TEST_F(AVMutableCompositionTest, AVideoCompositionTakesTheLatestFrameForEachSlotOfItsGrid) {
  auto clip = loaded(dir.file("clip.mp4"));
  auto reader = AVAssetReader::assetReaderWithAsset(clip);
  // The reader's range limits the output to 2 seconds although the instruction covers the whole
  // clip, which at 30 slots per second gives the 60 samples expected below.
  reader->setTimeRange({kCMTimeZero, seconds(2)});
  auto composition = AVMutableVideoComposition::videoComposition();
  composition->setFrameDuration(CMTimeMake(1, 30));
  composition->setRenderSize({96, 64});
  auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
  instruction->timeRange = {kCMTimeZero, clip->duration()};
  instruction->layerInstructions.push_back(
      AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(clip->tracks().front()));
  composition->setInstructions({instruction});
  auto output = AVAssetReaderVideoCompositionOutput::assetReaderVideoCompositionOutputWithVideoTracks(
      clip->tracksWithMediaType(AVMediaTypeVideo), std::nullopt);
  output->setVideoComposition(composition);
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  auto samples = readAll(*output);
  ASSERT_EQ(samples.size(), 60u);
  for (size_t k = 0; k < samples.size(); ++k) {
    EXPECT_EQ(samples[k]->presentationTimeStamp, CMTimeMake(static_cast<int64_t>(k), 30));
    // Slot k starts at k/30 seconds, and the latest source frame by then is k*25/30 rounded down.
    // Slots 6 and 7 both give 5, so a frame repeats where the faster grid has no new one.
    EXPECT_EQ(MediaFixtures::frameNumberOf(*CVPixelBufferCreateImage(*samples[k]->imageBuffer)),
              static_cast<int>(k * 25 / 30))
        << "slot " << k;
  }
}

TEST_F(AVMutableCompositionTest, MixedTracksFollowTheirVolumesAndSaturate) {
  auto tone = loaded(dir.file("tone.wav"));
  const AVAssetTrack source = tone->tracksWithMediaType(AVMediaTypeAudio).front();
  auto composition = AVMutableComposition::composition();
  auto mix = AVMutableAudioMix::audioMix();
  std::vector<AVAssetTrack> tracks;
  for (int i = 0; i < 3; ++i) {
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0);
    ASSERT_TRUE(track->insertTimeRange({kCMTimeZero, seconds(1)}, source, kCMTimeZero));
    // Parameters are matched to a track by id, so they are made with the id the composition chose.
    auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters(track->trackID());
    parameters->setVolume(1, kCMTimeZero);
    parameters->setVolume(0, seconds(0.5));  // from half a second on all three are silent
    mix->inputParameters.push_back(parameters);
    tracks.push_back(track->track());
  }
  auto reader = AVAssetReader::assetReaderWithAsset(composition);
  auto output = AVAssetReaderAudioMixOutput::assetReaderAudioMixOutputWithAudioTracks(tracks, AVAudioSettings{});
  output->setAudioMix(mix);
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  std::vector<int16_t> pcm;
  for (const auto& sample : readAll(*output)) pcm.insert(pcm.end(), sample->pcm.begin(), sample->pcm.end());
  // One second of stereo, not three: the tracks are summed over the same time, not played one
  // after another.
  ASSERT_EQ(pcm.size(), 2u * 44100);
  // 44100 interleaved values are 22050 stereo frames, the half second before the volumes drop to
  // 0.
  const auto firstHalf = std::minmax_element(pcm.begin(), pcm.begin() + 44100);
  EXPECT_EQ(*firstHalf.second, 32767);  // three times half scale, held at the top
  EXPECT_EQ(*firstHalf.first, -32768);
  // Skips one stereo frame after the change, so the check doesn't depend on which side of the
  // boundary that frame falls.
  EXPECT_EQ(*std::max_element(pcm.begin() + 44100 + 2, pcm.end()), 0);
}

TEST_F(AVMutableCompositionTest, VolumeRampsAreLinear) {
  auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters(1);
  EXPECT_FLOAT_EQ(parameters->volumeAtTime(seconds(3)), 1);
  parameters->setVolumeRamp(1.0f, 0.3f, {seconds(2), seconds(2)});
  EXPECT_FLOAT_EQ(parameters->volumeAtTime(seconds(1)), 1);
  // 3 seconds is halfway through the ramp from 2 to 4: 1 + (0.3 - 1) * 0.5 = 0.65.
  EXPECT_NEAR(parameters->volumeAtTime(seconds(3)), 0.65, 1e-6);
  EXPECT_FLOAT_EQ(parameters->volumeAtTime(seconds(5)), 0.3f);
}

// Insertion and startReading both succeed with the missing path; the failure appears at the first
// sample, as a null sample plus a Failed status and an error on the reader.
TEST_F(AVMutableCompositionTest, AReaderOfAMissingFileFailsWithItsError) {
  auto clip = loaded(dir.file("clip.mp4"));
  AVAssetTrack track = clip->tracksWithMediaType(AVMediaTypeVideo).front();
  auto composition = AVMutableComposition::composition();
  auto copy = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0);
  // Changes this test's own copy of the track record, so the loaded clip still points at the real
  // file.
  track.segments.front().sourcePath = dir.file("gone.mp4");
  ASSERT_TRUE(copy->insertTimeRange({kCMTimeZero, seconds(1)}, track, kCMTimeZero));
  auto reader = AVAssetReader::assetReaderWithAsset(composition);
  auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(copy->track(), std::optional<AVPixelBufferAttributes>{});
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
  EXPECT_EQ(reader->status(), AVAssetReaderStatus::Failed);
  // Checked with an assertion because the next line dereferences the error.
  ASSERT_TRUE(reader->error());
  EXPECT_EQ(reader->error()->domain, AVFoundationErrorDomain);
}
