/*
 * Runs a numbered clip through a player and its layer, checking first which frame is picked at a
 * time and then where it lands in a bitmap. The fixture drives the work: the item becomes ready in
 * runUntilIdle, and advance moves the playing time.
 */
#include "platform/media/AVPlayerLayer.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVPlayer.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

namespace {

class AVPlayerLayerTest : public MainQueueFixture {
 protected:
  TempDir dir_;
};

TEST_F(AVPlayerLayerTest, DrawsTheFrameAtThePlayersCurrentTime) {
  VideoFixture clip;
  clip.width = 96, clip.height = 64, clip.frames = 50, clip.fps = 25, clip.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("n.mp4"), clip));
  auto player = AVPlayer::player();
  auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
  EXPECT_FALSE(layer->currentFrame());  // no item
  player->replaceCurrentItemWithPlayerItem(AVPlayerItem::playerItemWithURL("file://" + dir_.file("n.mp4")));
  EXPECT_FALSE(layer->isReadyForDisplay());
  runUntilIdle();
  ASSERT_TRUE(layer->isReadyForDisplay());
  auto first = layer->currentFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(MediaFixtures::frameNumberOf(*first), 0);
  player->play();
  advance(0.5);
  // 0.5 x 25 is 12.5: frame 12 starts at 0.48 s and frame 13 only at 0.52 s, so 12 is still
  // showing.
  auto later = layer->currentFrame();
  ASSERT_TRUE(later);
  EXPECT_EQ(MediaFixtures::frameNumberOf(*later), 12);  // 0.5 s at 25 frames a second, on screen at or before

  // Drawn fitted into the layer's bounds: 96 x 64 into 192 x 192 fills the width.
  layer->setFrame(CGRectMake(0, 0, 192, 192));
  CGContext context(CGSizeMake(192, 192), 1);
  layer->drawInContext(context, layer->bounds());
  auto drawn = context.makeImage();
  // The fitted picture is 192 x 128, which leaves (192 - 128) / 2 = 32 empty rows above it; row 20
  // is one of them.
  EXPECT_EQ(drawn->pixelAt(96, 20)[3], 0);   // above the picture: nothing
  EXPECT_EQ(drawn->pixelAt(96, 96)[3], 255);  // the picture's middle
  // Cuts out rows 32 to 159, at 4 bytes a pixel, so that the check sees the picture without its
  // empty bands.
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*CGImage::withPixels(192, 128, [&] {
    std::vector<uint8_t> rows(drawn->pixels().begin() + 32 * 192 * 4, drawn->pixels().begin() + 160 * 192 * 4);
    return rows;
  }())));
}

}  // namespace
