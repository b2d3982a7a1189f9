/*
 * Runs the player on small generated media files against a main queue whose time the tests move by
 * hand, and checks what it reports, what it plays and how its composition is put together. The
 * helpers write files into a temporary directory, wire a player to a recording delegate and drain
 * the queue, so a test normally starts with loading already reported. After that, advance moves
 * playback and runUntilIdle lets queued work finish. A slider or width that is to shape the first
 * observer interval has to be on the delegate before the player is prepared.
 */
#include "editor/video/HXVideoPlayer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/video/HXVideoPlayerDelegate.h"
#include "editor/video/HXVideoTesting.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UISlider.h"

namespace {
// Writes down every call, in order.
struct Recorder : HXVideoPlayerDelegate {
  // Holds display, ready, end and failure entries. The slider and width questions leave none, so
  // comparing the whole list does not depend on how often the position is pushed.
  std::vector<std::string> calls;
  std::shared_ptr<AVPlayer> shown;
  std::optional<double> width;
  std::shared_ptr<UIView> slider;
  std::optional<Done> HXVideoPlayerLayerDisplay(HXVideoPlayer&, const std::shared_ptr<AVPlayer>& player) override {
    calls.push_back("display");
    shown = player;
    return done;
  }
  std::optional<Done> HXVideoPlayerReadyToPlay(HXVideoPlayer&, double duration) override {
    calls.push_back("ready " + MainQueueFixture::secondsText(duration));
    return done;
  }
  std::optional<Done> HXVideoPlayerPlayDidReachEnd(HXVideoPlayer&) override {
    calls.push_back("end");
    return done;
  }
  // With no slider the answer equals the base class's "not handled". The overload that takes a
  // position is not overridden and keeps its default.
  std::optional<std::shared_ptr<UIView>> HXVideoPlayerSyncScrub(HXVideoPlayer&) override {
    if (slider) return slider;
    return std::nullopt;
  }
  std::optional<double> HXVideoPlayerSyncScrubProgressWidth(HXVideoPlayer&) override { return width; }
  std::optional<Done> HXVideoPlayerFailedToPrepare(HXVideoPlayer&, const NSError& error) override {
    calls.push_back("failed " + error.domain);
    return done;
  }
};

// Players made by ready share the one delegate, so a second player in the same test adds to the
// same call list.
class HXVideoPlayerTest : public MainQueueFixture {
 protected:
  // A clip of `seconds` (one frame a second) with a tone: a video and an audio track.
  std::shared_ptr<AVAsset> clip(double seconds, bool sound = true) {
    // The counter gives each clip its own files, so a second clip in a test does not overwrite the
    // first.
    const std::string name = "clip" + std::to_string(++clips);
    VideoFixture fixture;
    // At one frame a second the frame count is the length in seconds; a fraction would be cut off.
    fixture.fps = 1, fixture.frames = static_cast<int>(seconds);
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file(name + ".mp4"), fixture));
    auto video = HXLoadedAsset(dir.file(name + ".mp4"));
    if (!sound) return video;
    EXPECT_TRUE(MediaFixtures::writeTone(dir.file(name + ".wav"), seconds, 1000, 8000, 1));
    auto tone = HXLoadedAsset(dir.file(name + ".wav"));
    // Picture and tone come from separate files, so a composition joins them into one asset. Track
    // id 0 leaves the choice of ids to the composition.
    auto composition = AVMutableComposition::composition();
    const CMTimeRange all{kCMTimeZero, CMTimeMakeWithSeconds(seconds, 600)};
    composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0)
        ->insertTimeRange(all, video->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
    composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0)
        ->insertTimeRange(all, tone->tracksWithMediaType(AVMediaTypeAudio).front(), kCMTimeZero);
    return composition;
  }

  // The delegate is set before the asset, so that no report of the loading is missed.
  std::shared_ptr<HXVideoPlayer> ready(std::shared_ptr<AVAsset> asset) {
    auto player = HXVideoPlayer::init();
    player->setDelegate(delegate);
    player->setAsset(asset);
    runUntilIdle();
    return player;
  }

  // Calls with the same name write the same file; songs of different lengths in one test need
  // different names.
  std::string song(double seconds, const std::string& name = "song.wav") {
    EXPECT_TRUE(MediaFixtures::writeTone(dir.file(name), seconds, 440, 8000, 1));
    return "file://" + dir.file(name);
  }

  TempDir dir;
  int clips = 0;
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

// Writes each segment as start+length and a space: three seconds from 0, then one from 3, gives
// "0+3 3+1 ".
std::string piecesOf(const AVAssetTrack& track) {
  std::string text;
  for (const auto& segment : track.segments)
    text += MainQueueFixture::secondsText(CMTimeGetSeconds(segment.target.start)) + "+" +
            MainQueueFixture::secondsText(CMTimeGetSeconds(segment.target.duration)) + " ";
  return text;
}
}  // namespace

TEST_F(HXVideoPlayerTest, TheLayerIsShownBeforeTheItemIsReady) {
  auto player = ready(clip(4));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"display", "ready 4"}));
  EXPECT_EQ(delegate->shown, player->player());
  EXPECT_EQ(player->totalDuration(), 4);
  EXPECT_EQ(player->size(), (CGSize{64, 48}));
  ASSERT_TRUE(player->composition()->mutableTrackWithTrackID(100));
  ASSERT_TRUE(player->composition()->mutableTrackWithTrackID(200));
  ASSERT_TRUE(player->audioMix());
  EXPECT_EQ(player->audioMix()->inputParameters.front()->trackID(), 200);
}

TEST_F(HXVideoPlayerTest, TheEndIsReportedOnceAndTheNextPlayStartsAtZero) {
  auto player = ready(clip(3));
  player->play();
  advance(2);
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 2);
  // Two and five seconds run well past the end at 3, which must still be reported just once.
  advance(5);
  EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "end"), 1);
  EXPECT_FALSE(player->isPlaying());
  player->play();
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 0);
  advance(1);
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 1);
  // In the middle, play goes on from where it is.
  player->pause();
  player->play();
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 1);
}

TEST_F(HXVideoPlayerTest, MutingTogglesTheOwnSoundWithoutANewItemAndKeepsThePosition) {
  auto player = ready(clip(6));
  const auto item = player->playerItem();
  player->play();
  advance(1);
  player->setMuteOriginalSound(true);
  player->setMuteOriginalSound(true);  // the same value again changes nothing
  advance(1);
  player->setMuteOriginalSound(false);
  advance(1);
  EXPECT_EQ(player->playerItem(), item);
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 3);
  // A new span begins where the volume changes: 0 to 1 at full volume, 1 to 2 silent, 2 to 3 at
  // full volume. Setting the same value twice adds no fourth span.
  const auto spans = player->player()->playedAudio();
  ASSERT_EQ(spans.size(), 3u);
  const float volumes[] = {1, 0, 1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(spans[i].from, double(i));
    EXPECT_FLOAT_EQ(spans[i].trackVolumes.at(200), volumes[i]) << i;
  }
  // A replaced item would have brought a second "display" and "ready".
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"display", "ready 6"}));
}

TEST_F(HXVideoPlayerTest, RatesOutsideHalfToDoubleAreIgnoredAndDoubleDoublesTheProgress) {
  auto player = ready(clip(8));
  player->play();
  for (float bad : {0.4f, 2.5f}) {
    player->setRate(bad);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(player->player()->rate(), 1.0);
  }
  advance(1);
  player->setRate(2.0f);
  // One second at rate 1 and one at rate 2 make position 3.
  advance(1);
  EXPECT_DOUBLE_EQ(player->player()->currentTime(), 3);
  EXPECT_EQ(player->player()->playedAudio().back().rate, 2.0);
}

TEST_F(HXVideoPlayerTest, ThePeriodicIntervalFollowsTheProgressWidth) {
  delegate->width = 375;
  auto player = ready(clip(20, false));
  // Half the time that one point of width stands for: 0.5 * 20 / 375 is about 0.027 seconds.
  EXPECT_NEAR(player->scrubberInterval(), 0.5 * 20 / 375, 1e-6);
  // A width that is not above 0 falls back to the screen's.
  delegate->width = 0;
  player->initScrubberTimer();
  EXPECT_GT(player->scrubberInterval(), 0);
  EXPECT_TRUE(std::isfinite(player->scrubberInterval()));
}

TEST_F(HXVideoPlayerTest, TheSliderFollowsThePositionAndScrubbingRestoresTheRate) {
  auto slider = std::make_shared<UISlider>(CGRect{0, 0, 200, 20});
  delegate->slider = slider;
  auto player = ready(clip(10, false));
  EXPECT_NEAR(player->scrubberInterval(), 0.5 * 10 / 200, 1e-6);
  player->play();
  advance(5);
  // The position is pushed once per interval, here 0.025 seconds, so the slider and duration may
  // lag by that much; the tolerances allow for it.
  EXPECT_NEAR(slider->value(), 0.5, 0.01);
  EXPECT_NEAR(player->duration(), 5, 0.03);
  player->beginScrubbing();
  EXPECT_TRUE(player->isScrubbing());
  // 0.2 of ten seconds is the position 2 expected below.
  slider->setValue(0.2f);
  player->scrub(*slider);
  runUntilIdle();
  player->endScrubbing();
  EXPECT_FALSE(player->isScrubbing());
  EXPECT_NEAR(player->player()->currentTime(), 2, 1e-6);
  EXPECT_EQ(player->player()->rate(), 1.0);
}

TEST_F(HXVideoPlayerTest, AddedAudioLoopsToTheCompositionsLengthAndMakesANewItem) {
  auto player = ready(clip(10));
  const auto first = player->playerItem();
  // One file shorter than the ten seconds, one empty and one longer, to cover looping, skipping
  // and cutting.
  player->setAudioUrls({song(3), song(0, "empty.wav"), song(12, "long.wav")});
  runUntilIdle();
  EXPECT_NE(player->playerItem(), first);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"display", "ready 10", "display", "ready 10"}));
  auto tracks = player->composition()->tracksWithMediaType(AVMediaTypeAudio);
  ASSERT_EQ(tracks.size(), 3u);  // the own sound, the looped song and the long one; the empty file is skipped
  // Three whole passes reach 9, and the last piece is cut to the one second left.
  EXPECT_EQ(piecesOf(tracks[1]), "0+3 3+3 6+3 9+1 ");
  EXPECT_EQ(piecesOf(tracks[2]), "0+10 ");
  ASSERT_EQ(player->audioMix()->inputParameters.size(), 3u);
  EXPECT_EQ(player->audioMix()->inputParameters.front()->trackID(), 200);

  // Three seconds under nine: pieces at 0, 3 and 6, each whole.
  auto nine = ready(clip(9));
  nine->setAudioUrls({song(3)});
  runUntilIdle();
  // The third pass ends exactly at 9, so no empty fourth piece may follow.
  EXPECT_EQ(piecesOf(nine->composition()->tracksWithMediaType(AVMediaTypeAudio)[1]), "0+3 3+3 6+3 ");
}

TEST_F(HXVideoPlayerTest, ASourceWithoutSoundHasNoMixAndMutingDoesNothing) {
  auto player = ready(clip(4, false));
  EXPECT_FALSE(player->audioMix());
  player->setMuteOriginalSound(true);
  EXPECT_FALSE(player->audioMix());
  // The wish is kept even though there is no mix to apply it to.
  EXPECT_TRUE(player->muteOriginalSound());
}

TEST_F(HXVideoPlayerTest, AnUnplayableSourceIsReportedAndANewAssetCanBeSet) {
  auto player = HXVideoPlayer::init();
  player->setDelegate(delegate);
  player->setURL("file://" + dir.file("missing.mp4"));
  runUntilIdle();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"failed StitchedStreamPlayer"}));
  EXPECT_EQ(player->size(), CGSizeZero);
  // The same player is used again: a failed load must not block a later one.
  player->setAsset(clip(2));
  runUntilIdle();
  EXPECT_EQ(delegate->calls.back(), "ready 2");
}
