/*
 * Plays generated clips through HXDataFilterVideoView and checks what comes out: item time, frame
 * number, orientation, filter colour and decoded size. The playing tests hand a player to the
 * view, run the main queue until idle so that the item becomes ready and the video output exists,
 * then play and move time on with advance(). The numbered frames and the red corner let a rendered
 * picture tell which frame it is and which way up it stands. Other tests cover the saved effect
 * type, and the release of link, output and item when the player or the view goes.
 */
#include "editor/video/HXFilterVideoView.h"

#include <gtest/gtest.h>

#include "editor/photo/filters/HXFilter.h"
#include "editor/video/HXDataFilterVideoView.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItemVideoOutput.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/CADisplayLink.h"

namespace {
// GoogleTest builds a new fixture for each test, and `dir` with it, so several tests can write a
// clip under the same name. A test that makes more than one clip gives them different names.
class HXFilterVideoViewTest : public MainQueueFixture {
 protected:
  // A numbered clip of 2 s at 10 frames a second with its red square at the displayed
  // top-left, played by a new player.
  std::shared_ptr<AVPlayer> playing(const std::string& name, const CGAffineTransform& transform) {
    VideoFixture fixture;
    // 20 frames at 10 a second give the 2 s that the duration checks expect. The sides differ, so
    // a quarter turn shows up as 64 by 96 instead of 96 by 64.
    fixture.width = 96, fixture.height = 64, fixture.fps = 10, fixture.frames = 20;
    fixture.numbered = true, fixture.redAtDisplayedTopLeft = true, fixture.transform = transform;
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file(name), fixture));
    auto asset = AVURLAsset::URLAssetWithURL(dir.file(name));
    return AVPlayer::playerWithPlayerItem(AVPlayerItem::playerItemWithAsset(asset));
  }

  std::shared_ptr<HXDataFilterVideoView> view() {
    // The square holds the clip both lying and standing, so neither orientation is scaled down and
    // the rendered size stays the clip's own.
    return std::make_shared<HXDataFilterVideoView>(CGRect{0, 0, 96, 96});
  }

  // Plays for a moment and checks the rendered picture: `shown` in size, upright.
  void expectPlaysUpright(HXDataFilterVideoView& display, AVPlayer& player, const CGSize& shown,
                          const std::string& name) {
    player.play();
    advance(0.2);
    auto picture = display.newRenderedCGImage();
    // A failed ASSERT leaves only this helper; the calling test goes on, and `name` tells which
    // case failed.
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->width(), shown.width) << name;
    EXPECT_EQ(picture->height(), shown.height) << name;
    EXPECT_TRUE(MediaFixtures::topLeftIsRed(*picture)) << name;
  }

  TempDir dir;
};
}  // namespace

TEST_F(HXFilterVideoViewTest, FramesArriveAtTheirItemTimeOnceTheItemIsReady) {
  auto display = view();
  auto player = playing("plain.mp4", {});
  display->setPlayer(player);
  ASSERT_TRUE(display->displayLink());
  // The link exists as soon as the player is set, but stays paused while there is no output to
  // pull from.
  EXPECT_TRUE(display->displayLink()->isPaused());
  EXPECT_FALSE(display->videoOutput());
  runUntilIdle();  // the item becomes ready
  ASSERT_TRUE(display->videoOutput());
  EXPECT_FALSE(display->displayLink()->isPaused());
  EXPECT_EQ(display->itemDuration(), 2);
  EXPECT_EQ(display->playableDuration(), 2);

  player->play();
  advance(0.5);
  ASSERT_TRUE(display->CIImage());
  const double shown = display->CIImageTime();
  EXPECT_NEAR(shown, 0.5, 0.04);
  auto picture = display->newRenderedCGImage();
  ASSERT_TRUE(picture);
  // Frame n covers the item time from n/10 up to (n+1)/10, so 0.52 gives 5.2 and frame 5. The
  // small addend keeps a product such as 4.9999999 from being cut down to 4.
  EXPECT_EQ(MediaFixtures::frameNumberOf(*picture), static_cast<int>(shown * 10 + 1e-6));
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*picture));
}

// The output decodes into a few pooled buffers: one its caller still holds is never written
// again while playing goes on.
TEST_F(HXFilterVideoViewTest, APictureTheCallerKeepsStaysAsItWas) {
  auto display = view();
  auto player = playing("kept.mp4", {});
  display->setPlayer(player);
  runUntilIdle();
  player->play();
  advance(0.3);
  const auto output = display->videoOutput();
  ASSERT_TRUE(output);
  const double ahead = display->CIImageTime() + 0.15;  // on the cursor's way, so from its pool
  CMTime shownAt;
  auto kept = output->copyPixelBufferForItemTime(CMTimeMakeWithSeconds(ahead, 600), &shownAt);
  ASSERT_TRUE(kept);
  // The expected number comes from the time the output reports for the picture, not from the time
  // asked for. Asking for 0.45 s should bring frame 4, whose number is read back below.
  const int number = static_cast<int>(CMTimeGetSeconds(shownAt) * 10 + 1e-6);
  EXPECT_EQ(MediaFixtures::frameNumberOf(*CVPixelBufferCreateImage(*kept)), number);
  advance(1.2);  // a dozen more pictures through the pool
  // Playing has gone from about 0.3 s to 1.5 s, past 0.45 + 1, and is still inside the 2 s clip.
  // This proves that newer pictures really were decoded while `kept` was held.
  EXPECT_GE(display->CIImageTime(), ahead + 1);
  EXPECT_EQ(MediaFixtures::frameNumberOf(*CVPixelBufferCreateImage(*kept)), number);
}

TEST_F(HXFilterVideoViewTest, EveryOrientationIsShownUpright) {
  // The translation moves the turned picture back to the origin. For 90 degrees a point (x, y)
  // goes to (64 - y, x), so the corner (96, 64) lands on (0, 96) and the picture covers 64 by 96.
  const struct {
    const char* name;
    CGAffineTransform transform;
    CGSize shown;
  } cases[] = {
      {"0.mp4", {}, {96, 64}},
      {"90.mp4", {0, 1, -1, 0, 64, 0}, {64, 96}},
      {"180.mp4", {-1, 0, 0, -1, 96, 64}, {96, 64}},
      {"270.mp4", {0, -1, 1, 0, 0, 96}, {64, 96}},
  };
  for (const auto& c : cases) {
    auto display = view();
    auto player = playing(c.name, c.transform);
    display->setPlayer(player);
    runUntilIdle();
    expectPlaysUpright(*display, *player, c.shown, c.name);
  }
}

TEST_F(HXFilterVideoViewTest, TheFilterRendersEachFrame) {
  auto display = view();
  auto player = playing("plain.mp4", {});
  display->setPlayer(player);
  runUntilIdle();
  display->setType(11);  // inverts: the red corner turns cyan
  player->play();
  advance(0.3);
  auto picture = display->newRenderedCGImage();
  ASSERT_TRUE(picture);
  // The pixel lies inside the corner square. Inverting turns red, near (255, 0, 0), into cyan,
  // near (0, 255, 255), so the first channel must be low and the second high; the limits leave
  // room for inexact colours.
  const auto p = picture->pixelAt(2, 2);
  EXPECT_LT(p[0], 80);
  EXPECT_GT(p[1], 170);
}

TEST_F(HXFilterVideoViewTest, TheSavedStateIsTheEffectType) {
  auto display = view();
  EXPECT_FALSE(display->data());
  display->setData(HXDataFilterVideoViewData{3});
  EXPECT_EQ(display->type(), 3u);
  ASSERT_TRUE(display->filter());
  ASSERT_TRUE(display->data());
  EXPECT_EQ(display->data()->HXDataFilterVideoViewData, 3u);
  // Clearing the state goes back to type 0, which has no filter and therefore no state to save.
  display->setData(std::nullopt);
  EXPECT_EQ(display->type(), 0u);
  EXPECT_FALSE(display->filter());
  EXPECT_FALSE(display->data());
}

TEST_F(HXFilterVideoViewTest, TheSamePlayerTwiceDoesNothingAndNoneStopsEverything) {
  auto display = view();
  auto player = playing("plain.mp4", {});
  display->setPlayer(player);
  runUntilIdle();
  // The link and output are held here, so the checks compare the same objects and can still ask
  // the link for its state after the view has dropped it.
  const auto link = display->displayLink();
  const auto output = display->videoOutput();
  display->setPlayer(player);
  EXPECT_EQ(display->displayLink(), link);
  EXPECT_EQ(display->videoOutput(), output);
  EXPECT_FALSE(link->isPaused());

  display->setPlayer(nullptr);
  EXPECT_FALSE(display->displayLink());
  EXPECT_FALSE(display->videoOutput());
  EXPECT_FALSE(link->isValid());
  // The output must be taken off the item as well as released by the view, since the player and
  // its item live on.
  EXPECT_TRUE(player->currentItem()->outputs().empty());
}

TEST_F(HXFilterVideoViewTest, TheLinkDoesNotKeepTheViewAlive) {
  auto display = view();
  auto player = playing("plain.mp4", {});
  display->setPlayer(player);
  runUntilIdle();
  std::weak_ptr<HXDataFilterVideoView> weak = display;
  // Holding the link strongly while the view is reset shows that the link owns no reference to the
  // view, and that the view invalidates it on its way out.
  const auto link = display->displayLink();
  display.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(link->isValid());
  player->play();
  advance(0.2);  // no tick reaches the view
}

// The view goes while its output decodes the playing item, before or after the player lets
// the item go: nothing of the output or its decoder is used or freed twice.
TEST_F(HXFilterVideoViewTest, GoesWhileItsOutputDecodesInEitherOrder) {
  for (const bool itemFirst : {false, true}) {
    auto display = view();
    auto player = playing(itemFirst ? "a.mp4" : "b.mp4", {});
    display->setPlayer(player);
    runUntilIdle();
    player->play();
    advance(0.3);
    ASSERT_TRUE(display->CIImage()) << itemFirst;
    std::weak_ptr<AVPlayerItemVideoOutput> output = display->videoOutput();
    // The item is held past the player's end so that its outputs can still be counted; the output
    // is held weakly so that the test does not keep it alive itself.
    auto item = player->currentItem();
    if (itemFirst) player->replaceCurrentItemWithPlayerItem(nullptr);
    display.reset();
    player.reset();
    EXPECT_TRUE(output.expired()) << itemFirst;
    EXPECT_TRUE(item->outputs().empty()) << itemFirst;
    // Lets work that was queued before the teardown run with the view and player gone.
    advance(0.3);
  }
}

TEST_F(HXFilterVideoViewTest, PicturesLargerThanTheViewAreDecodedAtItsPixelSize) {
  // The coded size is the size before turning, so the turned clip has 48 by 32 buffers but shows
  // 32 by 48. For the wider case, 20 points are 40 pixels and the height is 64 * 40 / 96 = 26.7,
  // taken down to the even 26. The large view has 192 pixels a side, more than the picture, so no
  // size is asked for.
  const struct {
    const char* name;
    CGAffineTransform transform;
    CGRect frame;  // drawn at 2 pixels a point
    int codedWidth, codedHeight;  // of the buffers; 0 for the picture's own
    CGSize shown;
  } cases[] = {
      {"small.mp4", {}, {0, 0, 24, 16}, 48, 32, {48, 32}},
      {"turned.mp4", {0, 1, -1, 0, 64, 0}, {0, 0, 16, 24}, 48, 32, {32, 48}},
      {"wider.mp4", {}, {0, 0, 20, 30}, 40, 26, {40, 26}},  // fits the width, sides kept even
      {"large.mp4", {}, {0, 0, 96, 96}, 0, 0, {96, 64}},
  };
  for (const auto& c : cases) {
    auto display = std::make_shared<HXDataFilterVideoView>(c.frame);
    // The scale is set before the player, so it already counts when the ready item gets its output
    // and the buffer size is chosen.
    display->setContentScaleFactor(2);
    auto player = playing(c.name, c.transform);
    display->setPlayer(player);
    runUntilIdle();
    ASSERT_TRUE(display->videoOutput()) << c.name;
    EXPECT_EQ(display->videoOutput()->pixelBufferSize().width, c.codedWidth) << c.name;
    EXPECT_EQ(display->videoOutput()->pixelBufferSize().height, c.codedHeight) << c.name;
    expectPlaysUpright(*display, *player, c.shown, c.name);
  }
}
