/*
 * Drives the export session end to end on small synthetic clips, and checks both what the
 * completion handler sees and what is left on disk. A test writes its source into the temporary
 * directory, makes a session for it and usually passes it to `run`, which starts the export,
 * drains the main queue and returns the state copied inside the handler. That copy is needed
 * because a finished export resets the session, so a later read no longer shows the result. The
 * settings and size tests start no export, and the early-failure tests start one directly, to see
 * the handler run before the call returns.
 */
#include "editor/video/HXAssetExportSession.h"

#include <gtest/gtest.h>

#include <atomic>

#include "editor/video/AVAssetHXAssetDegress.h"
#include "editor/video/HXAssetExportSessionDelegate.h"
#include "editor/video/HXVideoTesting.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {
// Folds size and bit rate into one string such as "1280x720@3500000", so that a table row is
// compared in one go. `compressionProperties` must be set.
std::string sizeText(const AVVideoSettings& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + "@" +
         std::to_string(s.compressionProperties->averageBitRate);
}

// What the completion handler saw.
struct AssetExportOutcome {
  // A count and not a flag, so that a handler run twice, or not at all, shows up.
  int calls = 0;
  HXAssetExportSessionStatus status = HXAssetExportSessionStatus::Unknown;
  std::optional<NSError> error;
  // Read inside the handler: a cancelled or failed export must have removed its file by the time
  // it reports its end.
  bool fileLeft = false;
};

class HXAssetExportSessionTest : public MainQueueFixture {
 protected:
  std::string clip(const std::string& name, VideoFixture fixture) {
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file(name), fixture));
    return dir.file(name);
  }

  // A clip with a tone: two files in one composition.
  std::shared_ptr<AVMutableComposition> clipWithSound(double seconds) {
    VideoFixture fixture;
    // 25 frames a second: 4 seconds make 100 frames, and 2 seconds make the 50 that the cancel
    // test compares against.
    fixture.width = 96, fixture.height = 64, fixture.frames = static_cast<int>(seconds * 25), fixture.numbered = true;
    auto video = HXLoadedAsset(clip("clip.mp4", fixture));
    EXPECT_TRUE(MediaFixtures::writeTone(dir.file("tone.wav"), seconds, 1000));
    auto tone = HXLoadedAsset(dir.file("tone.wav"));
    auto composition = AVMutableComposition::composition();
    // At a timescale of 600 one frame of 1/25 second is exactly 24 units, so the cut falls on a
    // frame edge.
    const CMTimeRange all{kCMTimeZero, CMTimeMakeWithSeconds(seconds, 600)};
    composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 100)
        ->insertTimeRange(all, video->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
    composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 200)
        ->insertTimeRange(all, tone->tracksWithMediaType(AVMediaTypeAudio).front(), kCMTimeZero);
    return composition;
  }

  std::shared_ptr<HXAssetExportSession> session(std::shared_ptr<AVAsset> asset, uint64_t preset, const std::string& name) {
    auto s = HXAssetExportSession::exportSessionWithAsset(std::move(asset), preset);
    s->setOutputURL("file://" + dir.file(name));
    s->setOutputFileType(AVFileTypeMPEG4);
    return s;
  }

  // Runs one export to its end. The handler may fire well after the start call, so it writes into
  // an outcome that the lambda shares; if it never fires, `calls` stays 0.
  AssetExportOutcome run(const std::shared_ptr<HXAssetExportSession>& s) {
    auto outcome = std::make_shared<AssetExportOutcome>();
    // The session stores the handler, so a strong pointer to the session in it would form a cycle.
    // The lock works because the caller's `s` outlives the drain.
    std::weak_ptr<HXAssetExportSession> weak = s;
    const std::string path = s->outputURL().substr(7);
    s->exportAsynchronouslyWithCompletionHandler([outcome, weak, path] {
      auto self = weak.lock();
      ++outcome->calls;
      outcome->status = self->status();
      outcome->error = self->error();
      outcome->fileLeft = readFileBytes(path).has_value();
    });
    runUntilIdle();
    return *outcome;
  }

  TempDir dir;
};
}  // namespace

// The picture is scaled down to the preset's width with its proportions kept: 1440x1080 under
// preset 4 shrinks by 1280/1440 to 1280x960. 1280x720 under preset 0 gives a height of 202.5,
// expected as 202. A picture that already fits, such as 960x540 under preset 3, keeps its size.
TEST_F(HXAssetExportSessionTest, DefaultSettingsBoundTheWidthAndPickTheBitRate) {
  // The bit rate depends on the resulting size and not on the preset alone: preset 4 gives 7900000
  // for 1280x960 but 3500000 for 1280x720. A portrait source gets the landscape result with its
  // sides swapped, 720x1280, at the same rate.
  struct Case {
    uint64_t preset;
    double w, h;
    const char* expected;
  } cases[] = {
      {4, 1440, 1080, "1280x960@7900000"}, {9, 1440, 1080, "1280x960@7900000"}, {0, 1280, 720, "360x202@450000"},
      {7, 1920, 1080, "1920x1080@7900000"}, {4, 1920, 1080, "1280x720@3500000"}, {4, 1080, 1920, "720x1280@3500000"},
      {5, 4000, 3000, "1920x1440@13000000"}, {3, 960, 540, "960x540@2074000"},
  };
  for (const auto& c : cases) {
    const AVVideoSettings settings = HXAssetExportSession::defaultVideoSettings(c.preset, {c.w, c.h});
    EXPECT_EQ(sizeText(settings), c.expected) << c.preset << " " << c.w << "x" << c.h;
    // These values are the same in each row, whatever the preset and size.
    EXPECT_EQ(settings.compressionProperties->allowFrameReordering, false);
    EXPECT_EQ(settings.compressionProperties->profileLevel, AVVideoProfileLevelH264HighAutoLevel);
    EXPECT_EQ(settings.compressionProperties->expectedSourceFrameRate, 30);
  }
}

TEST_F(HXAssetExportSessionTest, EstimatedSizeIsTheRatesOverTheDuration) {
  auto video = session(HXLoadedAsset(clip("v.mp4", VideoFixture{})), 4, "out.mp4");
  // The estimate goes by this range of ten seconds, not by the length of the fixture clip.
  video->setTimeRange({kCMTimeZero, CMTimeMake(10, 1)});
  AVAudioSettings audio = HXAssetExportSession::defaultAudioSettings();
  video->setAudioSettings(audio);
  AVVideoSettings settings = HXAssetExportSession::defaultVideoSettings(4, {1920, 1080});
  video->setVideoSettings(settings);
  // (3500000 video + 128000 audio bits a second) * 10 s / 8 = 4535000 bytes, which is 4535
  // kilobytes.
  EXPECT_FLOAT_EQ(video->estimatedExportSize(), 4535);

  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("a.wav"), 1, 440));
  // This session gets neither video nor audio settings, and its estimate is 0 in spite of the
  // ten-second range.
  auto sound = session(HXLoadedAsset(dir.file("a.wav")), 4, "out2.mp4");
  sound->setTimeRange({kCMTimeZero, CMTimeMake(10, 1)});
  EXPECT_EQ(sound->estimatedExportSize(), 0);
}

TEST_F(HXAssetExportSessionTest, PresetFourWritesTheBoundSizeWithPictureAndSound) {
  VideoFixture fixture;
  // The same size as the first row of the settings table, so the written file must come out as
  // 1280x960.
  fixture.width = 1440, fixture.height = 1080, fixture.frames = 5;
  auto asset = HXLoadedAsset(clip("big.mp4", fixture));
  auto s = session(asset, 4, "out.mp4");
  std::vector<float> progress;
  s->setProgressObserver([&](float p) { progress.push_back(p); });
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Completed);
  EXPECT_FALSE(outcome.error);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0f);
  auto probed = MediaFixtures::probe(dir.file("out.mp4"));
  ASSERT_TRUE(probed);
  ASSERT_TRUE(probed->stream("video"));
  EXPECT_EQ(probed->stream("video")->width, 1280);
  EXPECT_EQ(probed->stream("video")->height, 960);
  // One packet for each of the five source frames: encoding again neither drops nor doubles one.
  EXPECT_EQ(probed->stream("video")->packets, 5);
  EXPECT_EQ(probed->stream("video")->codec, "h264");
  EXPECT_EQ(s->status(), HXAssetExportSessionStatus::Unknown);  // reset after the handler
}

TEST_F(HXAssetExportSessionTest, ARotatedSourceComesOutUprightWithoutAComposition) {
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 10, fixture.numbered = true;
  // Maps (x, y) to (64 - y, x), a quarter turn clockwise. The shift by 64, the coded height,
  // brings the turned picture back to positive coordinates, so the coded 96x64 is shown as 64x96.
  fixture.transform = {0, 1, -1, 0, 64, 0};
  auto asset = HXLoadedAsset(clip("turned.mp4", fixture));
  // Checks the source first: if the clip did not carry the turn, the upright result below would
  // prove nothing.
  ASSERT_EQ(hx_degressFromVideo(*asset), 90);
  auto s = session(asset, 4, "out.mp4");
  EXPECT_EQ(s->videoOrientation(), 90);
  const AssetExportOutcome outcome = run(s);
  ASSERT_EQ(outcome.status, HXAssetExportSessionStatus::Completed) << outcome.error.value_or(NSError{}).localizedDescription();
  auto probed = MediaFixtures::probe(dir.file("out.mp4"));
  ASSERT_TRUE(probed && probed->stream("video"));
  EXPECT_EQ(probed->stream("video")->width, 64);
  EXPECT_EQ(probed->stream("video")->height, 96);
  // The pixels themselves have been turned, so the file must not carry a rotation as well, or a
  // player would turn the picture a second time.
  EXPECT_FALSE(probed->stream("video")->rotation);
  EXPECT_EQ(probed->stream("video")->packets, 10);
  EXPECT_EQ(hx_degressFromVideo(*HXLoadedAsset(dir.file("out.mp4"))), 0);
  // The coded top-left corner, turned a quarter clockwise, is at the top-right.
  auto frames = MediaFixtures::decodeVideoFrames(dir.file("out.mp4"), 1);
  ASSERT_EQ(frames.size(), 1u);
  // Undoing the turn for (60, 4) gives x = 4 and y = 64 - 60 = 4, close to the coded top-left
  // corner. The limits below are wide because the picture has been through lossy coding.
  const auto p = frames[0]->pixelAt(60, 4);
  EXPECT_GT(p[0], 160);
  EXPECT_LT(p[1], 90);
  EXPECT_FALSE(MediaFixtures::topLeftIsRed(*frames[0]));
}

TEST_F(HXAssetExportSessionTest, ACancelMidExportEndsCancelledOnceWithoutAFile) {
  auto s = session(clipWithSound(4), 2, "out.mp4");
  std::vector<float> progress;
  s->setProgressObserver([&](float p) {
    progress.push_back(p);
    // The equality makes the third report alone cancel, so later ones cannot repeat it. Reports
    // come on the main thread, which makes this the cancel from outside the session's queues.
    if (progress.size() == 3) s->cancelExport();
  });
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Cancelled);
  EXPECT_FALSE(outcome.fileLeft);
  ASSERT_FALSE(progress.empty());
  EXPECT_LT(progress.back(), 1.0f);
  // Cancelled could be read only inside the handler; by now the reset has cleared both status and
  // error.
  EXPECT_EQ(s->status(), HXAssetExportSessionStatus::Unknown);
  EXPECT_FALSE(s->error());
}

namespace {
// Cancels from the session's own video queue while drawing the frame it is given.
struct CancellingPainter : HXAssetExportSessionDelegate {
  int frames = 0;
  std::optional<Done> assetExportSession(HXAssetExportSession& session, const CVPixelBuffer&, CMTime,
                                         CVPixelBuffer& buffer) override {
    std::fill(buffer.data.begin(), buffer.data.end(), uint8_t{255});
    // Runs on the session's video queue, where a cancel that waited for that same queue would
    // never return.
    if (++frames == 5) session.cancelExport();
    // This answer gets the drawn buffer written and keeps the session asking for the following
    // frames, which is how the count reaches five.
    return done;
  }
};

// Counts the drawing calls it gets and answers none of them, as a delegate without drawing does.
struct IdleDelegate : HXAssetExportSessionDelegate {
  // Atomic, as it is counted on the session's video queue and read by the test.
  std::atomic<int> asked{0};
  std::optional<Done> assetExportSession(HXAssetExportSession&, const CVPixelBuffer&, CMTime, CVPixelBuffer&) override {
    ++asked;
    return std::nullopt;
  }
};
}  // namespace

TEST_F(HXAssetExportSessionTest, ADelegateThatDoesNotDrawIsAskedOnceAndEveryDecodedFrameIsWritten) {
  auto s = session(clipWithSound(2), 2, "out.mp4");
  auto idle = std::make_shared<IdleDelegate>();
  s->setDelegate(idle);
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Completed);
  // The first unanswered call makes the session stop asking, so the 50 frames of the clip cost a
  // single call.
  EXPECT_EQ(idle->asked, 1);
  auto written = HXLoadedAsset(dir.file("out.mp4"));
  ASSERT_EQ(written->tracksWithMediaType(AVMediaTypeVideo).size(), 1u);
  EXPECT_NEAR(CMTimeGetSeconds(written->duration()), 2, 0.1);
}

TEST_F(HXAssetExportSessionTest, ACancelFromTheSessionsOwnQueueDoesNotWaitOnItself) {
  auto s = session(clipWithSound(2), 2, "out.mp4");
  auto painter = std::make_shared<CancellingPainter>();
  s->setDelegate(painter);
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Cancelled);
  EXPECT_FALSE(outcome.fileLeft);
  // The fifth frame cancels, but the cancel takes effect from another queue, so a few more frames
  // may still be drawn. Reaching 50 would mean that the whole clip went through.
  EXPECT_GE(painter->frames, 5);
  EXPECT_LT(painter->frames, 50);
}

TEST_F(HXAssetExportSessionTest, AReadFailingHalfwayFailsWithTheReadersErrorAndLeavesNoFile) {
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 50;
  auto video = HXLoadedAsset(clip("clip.mp4", fixture));
  AVAssetTrack gone = video->tracksWithMediaType(AVMediaTypeVideo).front();
  // Only this copied track points at a file that was never written; the first second below is
  // taken from the intact one.
  gone.segments.front().sourcePath = dir.file("gone.mp4");
  auto composition = AVMutableComposition::composition();
  auto track = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0);
  // One readable second is followed by one that is not, so the export starts normally and fails
  // while samples are already flowing.
  ASSERT_TRUE(track->insertTimeRange({kCMTimeZero, CMTimeMake(1, 1)}, video->tracks().front(), kCMTimeZero));
  ASSERT_TRUE(track->insertTimeRange({kCMTimeZero, CMTimeMake(1, 1)}, gone, CMTimeMake(1, 1)));
  auto s = session(composition, 2, "out.mp4");
  std::vector<float> progress;
  s->setProgressObserver([&](float p) { progress.push_back(p); });
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Failed);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, AVFoundationErrorDomain);
  // The missing file's name in the text shows that the cause met while reading is passed on, and
  // not just a general failure.
  EXPECT_NE(outcome.error->localizedDescription().find("gone.mp4"), std::string::npos);
  EXPECT_FALSE(outcome.fileLeft);
  // Some progress from the readable half, but not the closing 1 that a completed export reports.
  ASSERT_FALSE(progress.empty());
  EXPECT_LT(progress.back(), 1.0f);
}

TEST_F(HXAssetExportSessionTest, AnEarlyFailureStaysReadableAndTheNextStartForgetsIt) {
  // Made without the `session` helper, so neither URL nor file type is set and the start fails
  // early.
  auto s = HXAssetExportSession::exportSessionWithAsset(HXLoadedAsset(clip("v.mp4", VideoFixture{})), 2);
  int calls = 0;
  s->exportAsynchronouslyWithCompletionHandler([&] { ++calls; });
  EXPECT_EQ(calls, 1);  // at once
  ASSERT_TRUE(s->error());
  EXPECT_EQ(s->error()->code, -11820);
  EXPECT_EQ(s->error()->localizedDescription(), "Output URL not set");
  runUntilIdle();
  ASSERT_TRUE(s->error());  // still readable

  // The same session is used again: the error of the failed start must not show in the outcome of
  // this run.
  s->setOutputURL("file://" + dir.file("out.mp4"));
  s->setOutputFileType(AVFileTypeMPEG4);
  const AssetExportOutcome outcome = run(s);
  EXPECT_EQ(outcome.status, HXAssetExportSessionStatus::Completed);
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(outcome.fileLeft);
}

TEST_F(HXAssetExportSessionTest, AnUnknownFileTypeFailsAtOnce) {
  auto s = session(HXLoadedAsset(clip("v.mp4", VideoFixture{})), 2, "out.mp4");
  // A well-formed type identifier, but for an image and not for a movie container.
  s->setOutputFileType("public.jpeg");
  int calls = 0;
  s->exportAsynchronouslyWithCompletionHandler([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(s->error());
  EXPECT_EQ(s->error()->domain, AVFoundationErrorDomain);
}
