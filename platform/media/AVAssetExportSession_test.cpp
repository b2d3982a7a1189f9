/*
 * Exports small clips written to a temporary directory and probes the files that come out. The
 * fixture makes a loaded source asset and a session aimed at a named output, a test adjusts that
 * session, and exportAndWait blocks until the completion handler has run, so status and error are
 * read only after the export is over. The size test stands apart: it checks arithmetic and the
 * factory's refusals and exports nothing.
 */
#include "platform/media/AVAssetExportSession.h"

#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Runs the export and waits for its handler (which runs on a global queue).
void exportAndWait(AVAssetExportSession& session) {
  // The promise lives on this stack frame and the handler holds it by reference, so the wait below
  // is also what keeps it alive. The handler must run exactly once: a second set_value would
  // throw, and no call at all would hang the test.
  std::promise<void> done;
  session.exportAsynchronouslyWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().wait();
}

// GoogleTest builds a new fixture for each test, so each has its own directory and names such as
// in.mp4 can be used again.
class AVAssetExportSessionTest : public ::testing::Test {
 protected:
  // Loads the asset before returning it, so a test can take its tracks at once. The checks are
  // EXPECT because ASSERT needs a function returning void.
  std::shared_ptr<AVURLAsset> video(const std::string& name, int frames = 25) {
    VideoFixture clip;
    clip.frames = frames;
    EXPECT_TRUE(MediaFixtures::writeVideo(dir_.file(name), clip));
    auto asset = AVURLAsset::URLAssetWithURL(dir_.file(name));
    EXPECT_FALSE(asset->loadSynchronously());
    return asset;
  }
  // Sets the output and the MP4 type, which a test may still replace before it exports.
  std::shared_ptr<AVAssetExportSession> session(std::shared_ptr<AVAsset> asset, const std::string& preset,
                                                const std::string& out) {
    auto s = AVAssetExportSession::exportSessionWithAsset(std::move(asset), preset);
    EXPECT_TRUE(s);
    // The session is given a file URL here, while the assets above are opened by plain path.
    s->setOutputURL("file://" + dir_.file(out));
    s->setOutputFileType(AVFileTypeMPEG4);
    return s;
  }
  TempDir dir_;
};

// The picture is scaled by the smaller of the two side ratios, never above 1. For 1280x720 in
// 640x480 the ratios are 0.5 and 0.67, so 0.5 gives 640x360.
TEST(AVAssetExportSessionSizes, PresetsFitThePictureWithoutEnlargingIt) {
  struct Case {
    const char* preset;
    CGSize in, out;
  };
  // The second case turns the box with a portrait picture: 1080x1920 becomes 540x960, where an
  // unturned 960x540 box would leave it only 540 high. The last case rounds odd sides down to even
  // ones, 63x47 to 62x46, as 4:2:0 video needs.
  for (const Case& c : {Case{AVAssetExportPreset960x540, {1920, 1080}, {960, 540}},
                        Case{AVAssetExportPreset960x540, {1080, 1920}, {540, 960}},
                        Case{AVAssetExportPreset640x480, {1280, 720}, {640, 360}},
                        Case{AVAssetExportPreset640x480, {64, 48}, {64, 48}},
                        Case{AVAssetExportPresetHighestQuality, {3840, 2160}, {3840, 2160}},
                        Case{AVAssetExportPresetHighestQuality, {63, 47}, {62, 46}}}) {
    SCOPED_TRACE(testing::Message() << c.preset << " " << c.in.width << "x" << c.in.height);
    const CGSize got = AVAssetExportSession::outputSizeForPreset(c.preset, c.in);
    EXPECT_EQ(got.width, c.out.width);
    EXPECT_EQ(got.height, c.out.height);
  }
  // An unknown preset or a missing asset is refused with a null session when it is made, not by an
  // export that fails later.
  EXPECT_FALSE(AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL("/x.mp4"), "NoSuchPreset"));
  EXPECT_FALSE(AVAssetExportSession::exportSessionWithAsset(nullptr, AVAssetExportPresetHighestQuality));
}

TEST_F(AVAssetExportSessionTest, AFileExportsToAnMP4OfTheSameLengthAndSize) {
  auto s = session(video("in.mp4"), AVAssetExportPresetHighestQuality, "out.mp4");
  // Checked below through headerFirst: the index has to come before the media data.
  s->setShouldOptimizeForNetworkUse(true);
  exportAndWait(*s);
  ASSERT_EQ(s->status(), AVAssetExportSessionStatus::Completed) << (s->error() ? s->error()->localizedDescription() : "");
  EXPECT_FALSE(s->error());
  auto probed = MediaFixtures::probe(dir_.file("out.mp4"));
  ASSERT_TRUE(probed);
  EXPECT_TRUE(probed->headerFirst);
  auto* v = probed->stream("video");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->codec, "h264");
  EXPECT_EQ(v->width, 64);
  EXPECT_EQ(v->height, 48);
  // 25 frames lasting one second, so the fixture runs at 25 frames a second. The frame count below
  // catches a dropped or doubled frame that this tolerance would let through.
  EXPECT_NEAR(probed->duration, 1.0, 0.05);
  EXPECT_EQ(MediaFixtures::decodeVideoFrames(dir_.file("out.mp4")).size(), 25u);
}

// Covers edits, sound and a video composition in one export: a one-second clip played twice under
// a two-second tone, drawn at half size.
TEST_F(AVAssetExportSessionTest, ACompositionExportsItsEditsAtTheRenderSize) {
  auto clip = video("clip.mp4");
  ASSERT_TRUE(MediaFixtures::writeTone(dir_.file("tone.wav"), 2.0, 440));
  auto tone = AVURLAsset::URLAssetWithURL(dir_.file("tone.wav"));
  ASSERT_FALSE(tone->loadSynchronously());
  auto composition = AVMutableComposition::composition();
  auto picture = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
  const auto source = clip->tracksWithMediaType(AVMediaTypeVideo).front();
  ASSERT_TRUE(picture->insertTimeRange(source.timeRange, source, kCMTimeZero));
  // The second copy starts at the clip's duration, exactly where the first ends, so the track runs
  // for 2 s without a gap.
  ASSERT_TRUE(picture->insertTimeRange(source.timeRange, source, source.timeRange.duration));  // played twice
  auto sound = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
  const auto music = tone->tracksWithMediaType(AVMediaTypeAudio).front();
  ASSERT_TRUE(sound->insertTimeRange({kCMTimeZero, CMTimeMake(2, 1)}, music, kCMTimeZero));

  auto videoComposition = AVMutableVideoComposition::videoComposition();
  videoComposition->setRenderSize(CGSizeMake(32, 24));
  auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
  // Taken after the inserts, since the duration is read at this moment. It is 2 s by now, so the
  // one instruction covers the whole composition.
  instruction->timeRange = {kCMTimeZero, composition->duration()};
  auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(picture->track());
  // Half of 64x48 is 32x24, so the scaled picture just fills the render size.
  layer->setTransform(CGAffineTransformMakeScale(0.5, 0.5), kCMTimeZero);
  instruction->layerInstructions.push_back(layer);
  videoComposition->setInstructions({instruction});

  auto s = session(composition, AVAssetExportPresetHighestQuality, "edit.mp4");
  // The preset alone would keep the source size; the 32x24 expected below comes from the render
  // size.
  s->setVideoComposition(videoComposition);
  exportAndWait(*s);
  ASSERT_EQ(s->status(), AVAssetExportSessionStatus::Completed) << (s->error() ? s->error()->localizedDescription() : "");
  auto probed = MediaFixtures::probe(dir_.file("edit.mp4"));
  ASSERT_TRUE(probed);
  auto* v = probed->stream("video");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->width, 32);
  EXPECT_EQ(v->height, 24);
  auto* a = probed->stream("audio");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->codec, "aac");
  // The margin is wider than for the silent clip because AAC is coded in blocks of 1024 samples,
  // so the sound need not end exactly at 2 s.
  EXPECT_NEAR(probed->duration, 2.0, 0.1);
}

// Four exports that cannot finish. Each must still call its handler, or exportAndWait would never
// return.
TEST_F(AVAssetExportSessionTest, FailuresAndCancelsLeaveNoFile) {
  auto clip = video("in.mp4");
  // Made without the helper, which would have set an output URL.
  auto noURL = AVAssetExportSession::exportSessionWithAsset(clip, AVAssetExportPresetHighestQuality);
  noURL->setOutputFileType(AVFileTypeMPEG4);
  exportAndWait(*noURL);
  EXPECT_EQ(noURL->status(), AVAssetExportSessionStatus::Failed);
  ASSERT_TRUE(noURL->error());
  EXPECT_EQ(noURL->error()->code, AVErrorOutputURLNotSet);

  auto badType = session(clip, AVAssetExportPresetHighestQuality, "bad.mp4");
  badType->setOutputFileType("public.jpeg");
  exportAndWait(*badType);
  EXPECT_EQ(badType->status(), AVAssetExportSessionStatus::Failed);
  EXPECT_FALSE(fs::exists(dir_.file("bad.mp4")));

  // This asset is not loaded beforehand, so the session is made normally and the missing file
  // shows only as a failed export.
  auto unreadable = session(AVURLAsset::URLAssetWithURL(dir_.file("missing.mp4")), AVAssetExportPresetHighestQuality,
                            "none.mp4");
  exportAndWait(*unreadable);
  EXPECT_EQ(unreadable->status(), AVAssetExportSessionStatus::Failed);
  EXPECT_TRUE(unreadable->error());
  EXPECT_FALSE(fs::exists(dir_.file("none.mp4")));

  // Cancelled before it starts: the later export call has to end as Cancelled, with no error,
  // rather than begin the work.
  auto cancelled = session(clip, AVAssetExportPresetHighestQuality, "cancelled.mp4");
  cancelled->cancelExport();
  exportAndWait(*cancelled);
  EXPECT_EQ(cancelled->status(), AVAssetExportSessionStatus::Cancelled);
  EXPECT_FALSE(cancelled->error());
  EXPECT_FALSE(fs::exists(dir_.file("cancelled.mp4")));
}

}  // namespace
