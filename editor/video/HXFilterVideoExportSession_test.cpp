/*
 * Runs real exports of small generated clips and checks the files they leave by probing their
 * streams and decoding their first frames. A test writes its sources into a temporary directory,
 * configures a session, starts it and drives the main queue until idle, since completion and
 * progress arrive there. Numbered frames show which source picture landed in which output slot,
 * and a red corner shows which way up it came out. Two further tests check setters and side
 * snapping without exporting, and one checks directly which filters can be applied to decoded
 * frames instead of going through Core Image.
 */
#include "editor/video/HXFilterVideoExportSession.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/HXMutableFilter.h"
#include "editor/video/AVAssetHXAssetDegress.h"
#include "editor/video/HXAssetExportSession.h"
#include "editor/video/HXVideoTesting.h"
#include "editor/video/HXYUVFrameFilter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CIImage.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/YUVFrameFilter.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"

namespace {
// What one export reported. The count lets a test tell a completion that never came (0) from one
// delivered twice (2), which the error alone would hide.
struct FilterExportOutcome {
  int calls = 0;
  std::optional<NSError> error;
};

// GoogleTest builds a new fixture object for each test, so the directory member and the files
// named through it are not shared between tests.
class HXFilterVideoExportSessionTest : public MainQueueFixture {
 protected:
  // The log is global to the process, so it is cleared here; otherwise the checks on its lines
  // could be met by what an earlier test logged.
  void SetUp() override {
    MainQueueFixture::SetUp();
    SystemLog::clear();
  }

  // A numbered clip with a tone under it, as one asset with a video and an audio track.
  std::shared_ptr<AVMutableComposition> clipWithSound(double seconds, int fps) {
    // The checks in this helper are EXPECT and not ASSERT because a fatal assertion returns
    // without a value, which only a void function allows.
    VideoFixture fixture;
    fixture.width = 96, fixture.height = 64, fixture.fps = fps, fixture.numbered = true;
    // The frame count is rounded rather than truncated, so a product a hair below a whole number
    // loses no frame: 10 s at 25 fps gives 250.
    fixture.frames = static_cast<int>(std::lround(seconds * fps));
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file("clip.mp4"), fixture));
    EXPECT_TRUE(MediaFixtures::writeTone(dir.file("tone.wav"), seconds, 1000));
    auto video = HXLoadedAsset(dir.file("clip.mp4"));
    auto tone = HXLoadedAsset(dir.file("tone.wav"));
    auto composition = AVMutableComposition::composition();
    // Both tracks get the same range in 600ths of a second, so picture and sound end together: 10
    // s becomes 6000/600.
    const CMTimeRange all{kCMTimeZero, CMTimeMake(static_cast<int64_t>(std::lround(seconds * 600)), 600)};
    composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0)
        ->insertTimeRange(all, video->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
    composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0)
        ->insertTimeRange(all, tone->tracksWithMediaType(AVMediaTypeAudio).front(), kCMTimeZero);
    return composition;
  }

  // Starts an export and returns without running the queue. The handler shares ownership of the
  // outcome, because it may run long after this function has returned; callers read the result
  // through the same pointer.
  std::shared_ptr<FilterExportOutcome> start(const std::shared_ptr<HXFilterVideoExportSession>& session) {
    auto outcome = std::make_shared<FilterExportOutcome>();
    session->exportAsynchronouslyWithCompletionHandler([outcome](std::optional<NSError> error) {
      ++outcome->calls;
      outcome->error = std::move(error);
    });
    return outcome;
  }

  // Starts an export and drives the main queue until nothing is left, then returns a copy of the
  // outcome. Tests that need to act between start and completion use start() instead.
  FilterExportOutcome run(const std::shared_ptr<HXFilterVideoExportSession>& session) {
    auto outcome = start(session);
    runUntilIdle();
    return *outcome;
  }

  // Sessions take file URLs, whereas the probing and decoding helpers take the plain path from
  // dir.file(), so both forms of one name appear in the tests.
  std::string out(const std::string& name) { return "file://" + dir.file(name); }

  TempDir dir;
};
}  // namespace

TEST_F(HXFilterVideoExportSessionTest, ARangeAtDoubleRateKeepsEveryFrameInHalfTheTime) {
  auto session = HXFilterVideoExportSession::initWithAsset(clipWithSound(10, 25));
  // The range starts at 1200/600 = 2 s and lasts 3600/600 = 6 s. At rate 2 that plays in 3 s, and
  // its 6 × 25 = 150 source frames must all survive, giving 50 frames a second.
  session->setTimeRange({CMTimeMake(1200, 600), CMTimeMake(3600, 600)});
  session->setRate(2.0f);
  session->setOutputURL(out("fast.mp4"));
  std::vector<float> progress;
  int calls = 0;
  // Both handlers capture locals by reference, which holds only because the queue is run to idle
  // before this test returns.
  session->exportAsynchronouslyWithCompletionHandler(
      [&](std::optional<NSError> error) {
        ++calls;
        EXPECT_FALSE(error) << error->localizedDescription();
      },
      [&](float p) { progress.push_back(p); });
  runUntilIdle();
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(session->videoComposition());  // upright, no filter, no overlay
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0f);

  auto probed = MediaFixtures::probe(dir.file("fast.mp4"));
  ASSERT_TRUE(probed);
  EXPECT_NEAR(probed->duration, 3.0, 0.05);
  const ProbedStream* video = probed->stream("video");
  ASSERT_TRUE(video);
  EXPECT_EQ(video->packets, 150);
  const ProbedStream* audio = probed->stream("audio");
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->codec, "aac");
  EXPECT_EQ(audio->sampleRate, 44100);
  EXPECT_EQ(audio->channels, 2);
  EXPECT_NEAR(audio->duration, 3.0, 0.1);
  auto frames = MediaFixtures::decodeVideoFrames(dir.file("fast.mp4"), 2);
  ASSERT_EQ(frames.size(), 2u);
  // Frame numbers count from 0 at the start of the source, so 2 s × 25 fps = 50. A 0 here would
  // mean the range start had been ignored.
  EXPECT_EQ(MediaFixtures::frameNumberOf(*frames[0]), 50);  // the source frame at 2.00 s
  EXPECT_EQ(MediaFixtures::frameNumberOf(*frames[1]), 51);
  EXPECT_EQ(SystemLog::lines().back(), "Export completed");
}

TEST_F(HXFilterVideoExportSessionTest, APortraitSourceComesOutUprightWithoutSound) {
  VideoFixture fixture;
  fixture.width = 1920, fixture.height = 1080, fixture.fps = 30, fixture.frames = 150;
  fixture.numbered = true, fixture.redAtDisplayedTopLeft = true;
  // Maps a coded point (x, y) to (1080 - y, x), a quarter turn. The offset of 1080, the coded
  // height, brings the turned picture back from negative x, so 1920x1080 is displayed as
  // 1080x1920.
  fixture.transform = {0, 1, -1, 0, 1080, 0};
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("portrait.mp4"), fixture));
  auto source = HXLoadedAsset(dir.file("portrait.mp4"));
  ASSERT_EQ(hx_degressFromVideo(*source), 90);
  auto session = HXFilterVideoExportSession::initWithAsset(source);
  session->setIsOrignalSound(false);
  session->setOutputURL(out("upright.mp4"));
  const FilterExportOutcome outcome = run(session);
  ASSERT_EQ(outcome.calls, 1);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  EXPECT_EQ(session->renderSize(), (CGSize{1080, 1920}));

  auto probed = MediaFixtures::probe(dir.file("upright.mp4"));
  ASSERT_TRUE(probed);
  const ProbedStream* video = probed->stream("video");
  ASSERT_TRUE(video);
  EXPECT_EQ(video->width, 1080);
  EXPECT_EQ(video->height, 1920);
  // The turn must be in the pixels and not in a rotation tag: with both, a player would turn the
  // picture a second time.
  EXPECT_FALSE(video->rotation);
  EXPECT_EQ(video->packets, 150);
  EXPECT_NEAR(video->frameRate, 30, 0.5);
  EXPECT_FALSE(probed->stream("audio"));
  EXPECT_EQ(hx_degressFromVideo(*HXLoadedAsset(dir.file("upright.mp4"))), 0);
  auto frames = MediaFixtures::decodeVideoFrames(dir.file("upright.mp4"), 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*frames[0]));
}

// A turned source slower than the export's 30 frames a second: each picture fills the slots
// up to the next one, upright, and no slot shows a picture it has not reached.
TEST_F(HXFilterVideoExportSessionTest, ATurnedPictureFillsEverySlotUntilTheNextOne) {
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.fps = 10, fixture.frames = 10, fixture.numbered = true;
  fixture.redAtDisplayedTopLeft = true;
  // The same quarter turn for a 96x64 picture, so the offset is the coded height of 64 and the
  // output is 64x96.
  fixture.transform = {0, 1, -1, 0, 64, 0};
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("turned.mp4"), fixture));
  auto session = HXFilterVideoExportSession::initWithURL("file://" + dir.file("turned.mp4"));
  session->setOutputURL(out("slots.mp4"));
  const FilterExportOutcome outcome = run(session);
  ASSERT_EQ(outcome.calls, 1);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  auto probed = MediaFixtures::probe(dir.file("slots.mp4"));
  ASSERT_TRUE(probed && probed->stream("video"));
  // Ten pictures at 10 fps last 1 s, which at 30 frames a second is 30 slots, three for each
  // picture.
  EXPECT_EQ(probed->stream("video")->packets, 30);
  const auto frames = MediaFixtures::decodeVideoFrames(dir.file("slots.mp4"), 8);
  ASSERT_EQ(frames.size(), 8u);
  std::vector<int> numbers;
  for (const auto& frame : frames) {
    ASSERT_EQ(frame->width(), 64);
    ASSERT_EQ(frame->height(), 96);
    EXPECT_TRUE(MediaFixtures::topLeftIsRed(*frame));
    // The number is read in the coded picture, which shows its (x, y) at (63 - y, x).
    std::vector<uint8_t> coded(96 * 64 * 4);
    // Undoes the turn pixel by pixel, because the number can only be read from the picture in its
    // coded orientation. The coded pixel (0, 0), for instance, is taken from (63, 0), the output's
    // top right corner.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        const auto p = frame->pixelAt(63 - y, x);
        std::copy(p.begin(), p.end(), &coded[(static_cast<size_t>(y) * 96 + x) * 4]);
      }
    numbers.push_back(MediaFixtures::frameNumberOf(*CGImage::withPixels(96, 64, std::move(coded))));
  }
  // Slots 0 to 2 show picture 0, slots 3 to 5 picture 1, and the eight decoded frames stop two
  // slots into picture 2. Rounding to the nearest picture would already show picture 1 in slot 2.
  EXPECT_EQ(numbers, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));
}

TEST_F(HXFilterVideoExportSessionTest, RateZeroOrBelowKeepsTheRate) {
  // No asset is needed, as the setter is exercised without starting an export.
  auto session = HXFilterVideoExportSession::initWithAsset(nullptr);
  session->setRate(1.5f);
  session->setRate(0);
  session->setRate(-1);
  EXPECT_EQ(session->rate(), 1.5f);
}

// The cases rule out the simple roundings. Rounding to the nearest half would turn 375.6 into
// 375.5 instead of 376, and rounding up to the next half would turn 375.05 into 375.5 instead of
// 375.
TEST_F(HXFilterVideoExportSessionTest, TheWatermarkSnapsToWholeAndHalfPoints) {
  const struct {
    double side, snapped;
  } cases[] = {{375.05, 375}, {375.3, 375.5}, {375.7, 376}, {375, 375}, {375.6, 376}, {667.05, 667}, {0.5, 0.5}};
  for (const auto& c : cases) EXPECT_EQ(HXFilterVideoExportSessionSnappedSide(c.side), c.snapped) << c.side;
}

TEST_F(HXFilterVideoExportSessionTest, ADrawingAtTheOverlaysTopLeftIsBurntInAtTheOutputsTopLeft) {
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 10;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("grey.mp4"), fixture));
  // The overlay is 48.3 points wide, neither whole nor half, so the drawing passes through the
  // snapping before it is stretched over the 96x64 frame. At about twice the size, the 8-point
  // mark covers roughly the first 16 pixels each way.
  auto overlay = std::make_shared<UIView>(CGRect{0, 0, 48.3, 32});
  auto mark = std::make_shared<UIView>(CGRect{0, 0, 8, 8});
  mark->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
  overlay->addSubview(mark);
  auto session = HXFilterVideoExportSession::initWithURL("file://" + dir.file("grey.mp4"));
  session->setOverlayView(overlay);
  // The inversion also proves the order of the two steps: were it applied after the mark was
  // drawn, the red would come out cyan.
  session->setFilter(HXFilterForEffectType(11));  // inverted grey stays grey; red is kept on top
  session->setOutputURL(out("marked.mp4"));
  const FilterExportOutcome outcome = run(session);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  ASSERT_TRUE(session->videoComposition());
  auto frames = MediaFixtures::decodeVideoFrames(dir.file("marked.mp4"), 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*frames[0]));
  // The pixel (80, 50) lies well outside the mark. Grey has nearly equal red and green, and the
  // margin of 20 leaves room for coding losses.
  const auto far = frames[0]->pixelAt(80, 50);
  EXPECT_NEAR(far[0], far[1], 20);  // grey, no red there
}

TEST_F(HXFilterVideoExportSessionTest, AddedAudioLoopsUnderTheRangeWithARampAndSkipsSilentFiles) {
  auto session = HXFilterVideoExportSession::initWithAsset(clipWithSound(4, 25));
  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("song.wav"), 1.5, 440));
  // The file without sound comes first in the list, so skipping it must carry on to the next file
  // rather than end the adding of audio.
  ASSERT_TRUE(MediaFixtures::writeAudio(dir.file("empty.wav"), 0));
  session->setAudioUrls({"file://" + dir.file("empty.wav"), "file://" + dir.file("song.wav")});
  session->setIsOrignalSound(false);
  session->setRate(2.0f);
  session->setOutputURL(out("song.mp4"));
  const FilterExportOutcome outcome = run(session);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  ASSERT_TRUE(session->audioMix());
  ASSERT_EQ(session->audioMix()->inputParameters.size(), 1u);
  const auto& entry = *session->audioMix()->inputParameters.front();
  EXPECT_EQ(entry.audioTimePitchAlgorithm(), AVAudioTimePitchAlgorithmTimeDomain);
  EXPECT_FLOAT_EQ(entry.volumeAtTime(kCMTimeZero), 1.0f);
  // The ramp has to span the output's 2 s, not the 4 s of source time. A straight ramp from 1.0 to
  // 0.3 over 4 s would still be at 0.65 here.
  EXPECT_FLOAT_EQ(entry.volumeAtTime(CMTimeMake(2, 1)), 0.3f);
  // Video plus one added sound track; the empty file and the own sound are left out.
  const auto audio = session->composition()->tracksWithMediaType(AVMediaTypeAudio);
  ASSERT_EQ(audio.size(), 1u);
  ASSERT_EQ(audio.front().segments.size(), 3u);  // 1.5 + 1.5 + 1.0 s of source time
  // The loop is filled up to the 4 s of the source first and then halved by the rate, so three
  // segments of source time end up in 2 s.
  EXPECT_NEAR(CMTimeGetSeconds(session->composition()->duration()), 2.0, 0.01);
  auto probed = MediaFixtures::probe(dir.file("song.mp4"));
  ASSERT_TRUE(probed && probed->stream("audio"));
  EXPECT_NEAR(probed->stream("audio")->duration, 2.0, 0.1);
}

TEST_F(HXFilterVideoExportSessionTest, NoAssetFailsAtOnceOnTheCallingThread) {
  auto session = HXFilterVideoExportSession::initWithAsset(nullptr);
  session->setOutputURL(out("none.mp4"));
  auto outcome = start(session);
  // The count is read without running the queue, which is what shows that this failure is answered
  // inside the start call itself.
  ASSERT_EQ(outcome->calls, 1);
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->domain, "HXFilterVideoExportSessionError");
  EXPECT_EQ(outcome->error->code, -100);
  EXPECT_EQ(outcome->error->localizedDescription(), "exportSession init fail");

  // A file that cannot be read fails as the export reads it, with the reader's error.
  auto unreadable = HXFilterVideoExportSession::initWithURL("file://" + dir.file("missing.mp4"));
  unreadable->setOutputURL(out("none.mp4"));
  // Here the queue has to run: an asset object exists, so the export does start and the failure is
  // reported later.
  const FilterExportOutcome second = run(unreadable);
  ASSERT_EQ(second.calls, 1);
  EXPECT_TRUE(second.error);
}

TEST_F(HXFilterVideoExportSessionTest, ASecondExportCancelsTheFirstWhichCompletesWithTheCancelError) {
  auto session = HXFilterVideoExportSession::initWithAsset(clipWithSound(2, 25));
  session->setOutputURL(out("first.mp4"));
  auto first = start(session);
  session->setOutputURL(out("second.mp4"));
  // The second start comes before the queue has run, so the first export cannot have completed
  // yet. Each start has its own outcome, which shows that the cancel error reaches the first
  // handler and not the second.
  auto second = start(session);
  runUntilIdle();
  ASSERT_EQ(first->calls, 1);
  ASSERT_TRUE(first->error);
  EXPECT_EQ(first->error->domain, "HXFilterVideoExportSessionError");
  EXPECT_EQ(first->error->code, -101);
  EXPECT_FALSE(readFileBytes(dir.file("first.mp4")).has_value());
  ASSERT_EQ(second->calls, 1);
  EXPECT_FALSE(second->error);
  const auto lines = SystemLog::lines();
  // The whole log is searched, because the second export goes on to log after the cancellation.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Export canceled"), lines.end());
}

TEST_F(HXFilterVideoExportSessionTest, AnExistingOutputFileIsReplaced) {
  // Writes text under the output's name, so finding a video stream there afterwards can only come
  // from the new export.
  ASSERT_TRUE(writeFileAtomically(dir.file("old.mp4"), "not a movie"));
  auto session = HXFilterVideoExportSession::initWithAsset(clipWithSound(1, 25));
  session->setOutputURL(out("old.mp4"));
  const FilterExportOutcome outcome = run(session);
  ASSERT_FALSE(outcome.error);
  auto probed = MediaFixtures::probe(dir.file("old.mp4"));
  ASSERT_TRUE(probed && probed->stream("video"));
}

// A filter that cannot work on decoded frames yields null. One that is taken but has nothing to do
// yields an empty frame filter, as a disabled filter does, so null and empty mean different things
// to the caller.
TEST_F(HXFilterVideoExportSessionTest, OnlyTheInversionAndFullFrameDrawingsWorkOnTheDecodedFrames) {
  const CGSize size{96, 64};
  // Makes a uniform drawing with all four channels at 200. Only its size matters: the table takes
  // one of 96x64, the frame's size, and turns down one of 48x32.
  auto drawing = [](int width, int height) {
    auto picture = CGImage::withPixels(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 200));
    return HXFilter::filterWithCIImage(CIImage::imageWithCGImage(picture));
  };
  auto disabled = HXFilterForEffectType(1);
  disabled->setEnabled(false);
  auto invertWithBlock = HXFilterForEffectType(11);
  invertWithBlock->setFilterHandle([](const std::shared_ptr<CIImage>& image) { return image; });
  auto both = HXMutableFilter::emptyFilter();
  both->addSubFilter(HXFilterForEffectType(11));
  both->addSubFilter(drawing(96, 64));
  const struct {
    const char* name;
    std::shared_ptr<HXFilter> filter;
    bool taken, empty;
  } cases[] = {
      {"inversion", HXFilterForEffectType(11), true, false},
      {"inversion and drawing", both, true, false},
      {"drawing of the frame's size", drawing(96, 64), true, false},
      {"empty", HXFilter::emptyFilter(), true, true},
      {"disabled tone curve", disabled, true, true},
      {"tone curve", HXFilterForEffectType(1), false, false},
      {"colour matrix", HXFilterForEffectType(5), false, false},
      {"monochrome", HXFilterForEffectType(12), false, false},
      {"inversion with a block", invertWithBlock, false, false},
      {"drawing of another size", drawing(48, 32), false, false},
  };
  for (const auto& c : cases) {
    auto frames = HXYUVFrameFilterForFilter(*c.filter, size);
    EXPECT_EQ(bool(frames), c.taken) << c.name;
    // Emptiness is only asked of a filter that was taken; for the others the pointer is null.
    if (frames) {
      EXPECT_EQ(frames->empty(), c.empty) << c.name;
    }
  }
}

// The same inversion and drawing, once on the decoded frames and once through Core Image (a
// block keeps the filter off the frames), give the same pictures.
TEST_F(HXFilterVideoExportSessionTest, FramesFilteredAsDecodedMatchTheCoreImagePath) {
  VideoFixture fixture;
  fixture.width = 96, fixture.height = 64, fixture.frames = 5, fixture.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("numbered.mp4"), fixture));
  auto overlay = std::make_shared<UIView>(CGRect{0, 0, 48, 32});
  // Stretched from 48x32 to 96x64 the mark covers x 40 to 72 and y 20 to 44. It is half
  // transparent, so the blending is compared as well as the placement.
  auto mark = std::make_shared<UIView>(CGRect{20, 10, 16, 12});
  mark->setBackgroundColor(UIColor::colorWithRed(0, 0.6, 1, 0.5));
  overlay->addSubview(mark);
  auto exportWith = [&](std::shared_ptr<HXFilter> filter, const std::string& name) {
    auto session = HXFilterVideoExportSession::initWithURL("file://" + dir.file("numbered.mp4"));
    session->setOverlayView(overlay);
    session->setFilter(std::move(filter));
    session->setOutputURL(out(name));
    const FilterExportOutcome outcome = run(session);
    EXPECT_FALSE(outcome.error);
    return MediaFixtures::decodeVideoFrames(dir.file(name), 1);
  };
  auto throughCoreImage = HXFilterForEffectType(11);
  // The block returns its image unchanged, so the expected picture is the same and only the route
  // to it differs.
  throughCoreImage->setFilterHandle([](const std::shared_ptr<CIImage>& image) { return image; });
  const auto decoded = exportWith(HXFilterForEffectType(11), "decoded.mp4");
  const auto reference = exportWith(throughCoreImage, "core-image.mp4");
  ASSERT_EQ(decoded.size(), 1u);
  ASSERT_EQ(reference.size(), 1u);
  ASSERT_EQ(decoded[0]->width(), reference[0]->width());
  double total = 0;
  int count = 0;
  for (int y = 0; y < decoded[0]->height(); ++y)
    for (int x = 0; x < decoded[0]->width(); ++x, ++count)
      for (int c = 0; c < 3; ++c) total += std::abs(decoded[0]->pixelAt(x, y)[c] - reference[0]->pixelAt(x, y)[c]);
  // A mean over three channels of 96 × 64 pixels. It allows small rounding and coding differences
  // but would hide an error confined to a small area, hence the separate check inside the mark.
  EXPECT_LT(total / (3 * count), 4.0);
  // The centre of the mark: (20 + 16/2, 10 + 12/2) = (28, 16) in overlay points, doubled to the
  // pixel (56, 32).
  const auto inside = decoded[0]->pixelAt(2 * 28, 2 * 16), want = reference[0]->pixelAt(2 * 28, 2 * 16);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(inside[c], want[c], 12) << c;  // the half-clear mark
}
