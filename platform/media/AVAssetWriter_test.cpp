/*
 * Runs the writer end to end with small synthetic tracks in a temporary folder, then probes the
 * finished file or checks what is left after a refusal or a cancel. The first tests push samples
 * directly; the last two let the inputs pull them through requests on serial queues. Those blocks
 * capture locals by reference, so the tests wait for their queues before the locals go away.
 */
#include "platform/media/AVAssetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileUtil.h"
#include "platform/media/AVAssetWriterInput.h"
#include "platform/media/AVAssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/CVPixelBufferPool.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {
// Only the size varies between tests. The codec keeps its default, which has to be H.264 for the
// input's canEncode to hold.
AVVideoSettings h264(int width, int height) {
  AVVideoSettings settings;
  settings.width = width, settings.height = height;
  settings.scalingMode = AVVideoScalingModeResizeAspectFill;
  AVVideoCompressionProperties properties;
  properties.averageBitRate = 450000;
  properties.profileLevel = AVVideoProfileLevelH264HighAutoLevel;
  properties.allowFrameReordering = false;
  properties.expectedSourceFrameRate = 30;
  settings.compressionProperties = properties;
  return settings;
}

// Sample rate and channel count stay at their defaults; the first test reads them back from the
// file as 44100 Hz and 2.
AVAudioSettings aac() {
  AVAudioSettings settings;
  settings.channelLayoutTag = kAudioChannelLayoutTag_Stereo;
  settings.encoderBitRate = 128000;
  return settings;
}

// Makes the asynchronous finish blocking. The handler refers to the local semaphore, so returning
// before the signal would leave it with a dangling reference.
void finish(AVAssetWriter& writer) {
  DispatchSemaphore done(0);
  writer.finishWritingWithCompletionHandler([&] { done.signal(); });
  done.wait();
}
}  // namespace

TEST(AVAssetWriterTest, WritesH264HighWithoutReorderingAndAACWithFastStartAndMetadata) {
  TempDir dir;
  NSError error;
  auto writer = AVAssetWriter::assetWriterWithURL("file://" + dir.file("out.mp4"), AVFileTypeMPEG4, &error);
  ASSERT_TRUE(writer) << error.localizedDescription();
  writer->setShouldOptimizeForNetworkUse(true);
  writer->setMetadata({{"title", "title", "Edited"}});
  auto video = AVAssetWriterInput::assetWriterInputWithVideoSettings(h264(33, 21));  // odd: encoded one less
  auto audio = AVAssetWriterInput::assetWriterInputWithAudioSettings(aac());
  ASSERT_TRUE(writer->canAddInput(video));
  writer->addInput(video);
  writer->addInput(audio);
  AVPixelBufferAttributes attributes;
  attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
  attributes.width = 33, attributes.height = 21;
  auto adaptor = AVAssetWriterInputPixelBufferAdaptor::assetWriterInputPixelBufferAdaptorWithAssetWriterInput(video, attributes);
  EXPECT_EQ(adaptor->pixelBufferPool(), nullptr);  // none before writing starts
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime(kCMTimeZero);
  // Inputs are fixed once writing has started, so even one with usable settings is refused.
  EXPECT_FALSE(writer->canAddInput(AVAssetWriterInput::assetWriterInputWithAudioSettings(aac())));
  // Frames are stamped 0 to 29/30 s. The grey level rises by 8 each time up to 232, which still
  // fits in a byte.
  for (int i = 0; i < 30; ++i) {
    auto buffer = adaptor->pixelBufferPool()->createPixelBuffer();
    ASSERT_TRUE(buffer);
    std::fill(buffer->data.begin(), buffer->data.end(), static_cast<uint8_t>(i * 8));
    ASSERT_TRUE(adaptor->appendPixelBuffer(buffer, CMTimeMake(i, 30)));
  }
  CMSampleBuffer sound;
  sound.sampleRate = 44100, sound.channels = 2;
  // One second of stereo silence: 44100 samples for each of 2 channels. It goes in as a single
  // sample, since appendSampleBuffer does not ask the interleaving whether the input may take
  // more.
  sound.pcm.assign(2 * 44100, 0);
  sound.presentationTimeStamp = kCMTimeZero;
  ASSERT_TRUE(audio->appendSampleBuffer(sound));
  // Only the video is marked finished by hand. The audio input is still open when the writer is
  // told to finish, and the file has to complete all the same.
  video->markAsFinished();
  EXPECT_FALSE(video->isReadyForMoreMediaData());
  finish(*writer);
  ASSERT_EQ(writer->status(), AVAssetWriterStatus::Completed) << writer->error().value_or(NSError{}).localizedDescription();

  auto probed = MediaFixtures::probe(dir.file("out.mp4"));
  ASSERT_TRUE(probed);
  const ProbedStream* v = probed->stream("video");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->codec, "h264");
  // The 33 by 21 source loses one column and one row, as 4:2:0 video needs even sides.
  EXPECT_EQ(v->width, 32);
  EXPECT_EQ(v->height, 20);
  EXPECT_EQ(v->packets, 30);
  EXPECT_EQ(v->profile, 100);  // High
  // The last frame starts at 29/30 s and lasts 1/30 s, which makes one second.
  EXPECT_NEAR(v->duration, 1.0, 0.01);
  const ProbedStream* a = probed->stream("audio");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->codec, "aac");
  EXPECT_EQ(a->sampleRate, 44100);
  EXPECT_EQ(a->channels, 2);
  // Follows from setShouldOptimizeForNetworkUse above: the index comes before the media data, so
  // playback can begin before the whole file has arrived.
  EXPECT_TRUE(probed->headerFirst);
  EXPECT_EQ(probed->metadata["title"], "Edited");
}

TEST(AVAssetWriterTest, CreationRefusesUnknownTypesExistingFilesAndMissingFolders) {
  TempDir dir;
  // Has to exist beforehand, or the second case below would be an ordinary, valid creation.
  ASSERT_TRUE(writeFileAtomically(dir.file("there.mp4"), "x"));
  struct Case {
    // The rows fail for different reasons: a type that is no movie, a file already there, a folder
    // that does not exist and an empty path.
    std::string path, type;
  } cases[] = {{dir.file("a.mp4"), "public.jpeg"}, {dir.file("there.mp4"), AVFileTypeMPEG4},
               {dir.file("none/a.mp4"), AVFileTypeMPEG4}, {"", AVFileTypeMPEG4}};
  for (const auto& c : cases) {
    // Fresh for each case, so a domain left by an earlier failure cannot satisfy the check.
    NSError error;
    EXPECT_EQ(AVAssetWriter::assetWriterWithURL(c.path, c.type, &error), nullptr) << c.path << " " << c.type;
    EXPECT_EQ(error.domain, AVFoundationErrorDomain);
  }
}

TEST(AVAssetWriterTest, CancellingDeletesTheFileAndStopsTheInputs) {
  TempDir dir;
  auto writer = AVAssetWriter::assetWriterWithURL(dir.file("out.mov"), AVFileTypeQuickTimeMovie);
  ASSERT_TRUE(writer);
  auto video = AVAssetWriterInput::assetWriterInputWithVideoSettings(h264(64, 48));
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  CMSampleBuffer frame;
  frame.imageBuffer = CVPixelBufferCreate(64, 48, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
  frame.presentationTimeStamp = kCMTimeZero;
  // A frame goes in first, so the cancel meets an open encoder and a file in progress.
  ASSERT_TRUE(video->appendSampleBuffer(frame));
  writer->cancelWriting();
  EXPECT_EQ(writer->status(), AVAssetWriterStatus::Cancelled);
  EXPECT_FALSE(readFileBytes(dir.file("out.mov")));
  EXPECT_FALSE(video->isReadyForMoreMediaData());
  // The same frame was accepted before the cancel, so the refusal comes from the writer's state
  // and not from the sample.
  EXPECT_FALSE(video->appendSampleBuffer(frame));
}

TEST(AVAssetWriterTest, RequestedDataRunsTurnByTurnUntilTheInputFinishes) {
  TempDir dir;
  auto writer = AVAssetWriter::assetWriterWithURL(dir.file("out.mp4"), AVFileTypeMPEG4);
  auto video = AVAssetWriterInput::assetWriterInputWithVideoSettings(h264(64, 48));
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  auto queue = DispatchQueue::serial("pump");
  DispatchSemaphore done(0);
  // Needs no atomic: the block runs on one serial queue, and the test reads the count only after
  // the semaphore and the sync.
  int turns = 0;
  video->requestMediaDataWhenReadyOnQueue(queue, [&] {
    CMSampleBuffer frame;
    frame.imageBuffer = CVPixelBufferCreate(64, 48, kCVPixelFormatType_32BGRA);
    frame.presentationTimeStamp = CMTimeMake(turns, 30);
    EXPECT_TRUE(video->appendSampleBuffer(frame));
    // Finishing during the fifth turn must end the chain: a further turn may still be posted, but
    // it must not reach the block.
    if (++turns == 5) {
      video->markAsFinished();
      done.signal();
    }
  });
  done.wait();
  // The signal is sent from inside the block, so this waits for that turn to return.
  queue->sync([] {});
  EXPECT_EQ(turns, 5);
  finish(*writer);
  EXPECT_EQ(MediaFixtures::probe(dir.file("out.mp4"))->stream("video")->packets, 5);
}

TEST(AVAssetWriterTest, RequestedSoundWaitsForTheVideoToStayWithinASecond) {
  TempDir dir;
  auto writer = AVAssetWriter::assetWriterWithURL(dir.file("out.mp4"), AVFileTypeMPEG4);
  auto video = AVAssetWriterInput::assetWriterInputWithVideoSettings(h264(64, 48));
  auto audio = AVAssetWriterInput::assetWriterInputWithAudioSettings(aac());
  writer->addInput(video);
  writer->addInput(audio);
  ASSERT_TRUE(writer->startWriting());
  // This gives 180 frames and 60 pieces of sound, both covering six seconds.
  constexpr int kSeconds = 6, kFrames = 30 * kSeconds, kPieces = 10 * kSeconds;  // pieces of 0.1 s
  // Atomic because the video queue writes these while the sound queue reads them; lead and pieces
  // are touched only on the sound queue until the test has waited for it.
  std::atomic<double> videoAt{0};
  std::atomic<int> frames{0};
  double lead = 0;
  int pieces = 0;
  DispatchSemaphore firstFrame(0), videoDone(0), soundDone(0);
  auto videoQueue = DispatchQueue::serial("video"), soundQueue = DispatchQueue::serial("sound");
  video->requestMediaDataWhenReadyOnQueue(videoQueue, [&] {
    // Feeds as much as is allowed in one turn. When the loop stops short of the end, the block
    // returns and its next turn comes once the other input has caught up.
    while (video->isReadyForMoreMediaData()) {
      CMSampleBuffer frame;
      frame.imageBuffer = CVPixelBufferCreate(64, 48, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
      frame.presentationTimeStamp = CMTimeMake(frames, 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // frames come slower than sound
      ASSERT_TRUE(video->appendSampleBuffer(frame));
      // Noted only after the append, so the sound can already be released by a frame that videoAt
      // does not show yet. The bound below allows 1/30 s for that.
      videoAt = frames / 30.0;
      if (++frames == 1) firstFrame.signal();
      if (frames == kFrames) {
        video->markAsFinished();
        videoDone.signal();
      }
    }
  });
  firstFrame.wait();
  audio->requestMediaDataWhenReadyOnQueue(soundQueue, [&] {
    while (audio->isReadyForMoreMediaData()) {
      CMSampleBuffer sound;
      sound.sampleRate = 44100, sound.channels = 2;
      // 4410 samples in 2 channels are 0.1 s, so piece 10 is stamped 44100/44100, exactly 1 s.
      sound.pcm.assign(2 * 4410, 0);
      sound.presentationTimeStamp = CMTimeMake(pieces * 4410, 44100);
      ASSERT_TRUE(audio->appendSampleBuffer(sound));
      // Measured only while video frames remain, because a finished video no longer holds the
      // sound back. A piece at 1.1 s with the video at 0.1 s gives a lead of 1.0.
      if (frames < kFrames) lead = std::max(lead, pieces / 10.0 - videoAt);
      if (++pieces == kPieces) {
        audio->markAsFinished();
        soundDone.signal();
      }
    }
  });
  videoDone.wait();
  soundDone.wait();
  videoQueue->sync([] {}), soundQueue->sync([] {});
  // A second of the window, one piece and a frame the video may not have noted yet.
  EXPECT_LE(lead, 1.0 + 0.1 + 1.0 / 30 + 1e-9);
  finish(*writer);
  ASSERT_EQ(writer->status(), AVAssetWriterStatus::Completed);
  auto probed = MediaFixtures::probe(dir.file("out.mp4"));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->stream("video")->packets, kFrames);
  EXPECT_NEAR(probed->stream("audio")->duration, kSeconds, 0.1);
}
