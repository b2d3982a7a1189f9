/*
 * Checks sticker items from the outside: which content wins, how a text is drawn and cached, which
 * frame belongs to a time, what survives an archive round trip, and how a video gives frames and a
 * playing view. Small helpers build texts and pictures in memory, while the video is written to a
 * temporary folder. Pointer equality shows that a picture was reused, and pixel counts judge the
 * look of a rendered text. Playback is stepped by advancing the clock and then running until idle.
 */
#include "editor/photo/stickers/HXStickerItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/filters/HXMEGifView.h"
#include "editor/photo/stickers/HXMEVideoView.h"
#include "editor/photo/stickers/HXText.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerLayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScreen.h"

namespace {
std::shared_ptr<HXText> textOf(const std::string& s, CGColor colour) {
  auto text = std::make_shared<HXText>();
  text->setAttributedText(NSAttributedString(s, {NSFontDescription{"DejaVu Sans", 30, true}, colour}));
  return text;
}

// The buffer starts at 255 throughout and only the first channel of each pixel is replaced, so
// solid(30, 20, 9) is opaque and holds (9, 255, 255, 255).
std::shared_ptr<UIImage> solid(int w, int h, uint8_t r) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r;
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Pixels that are mostly transparent-to-opaque and dark, or light.
struct Tally {
  int dark = 0, light = 0;
};
// Pixels with alpha below 40 are left out, so the faintest edge of a shadow does not count. The
// two bands leave a gap: a mid grey of 128 adds to neither.
Tally tally(const CGImage& image) {
  Tally t;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.pixelAt(x, y);
      if (p[3] < 40) continue;
      if (p[0] < 70 && p[1] < 70 && p[2] < 70) ++t.dark;
      if (p[0] > 185 && p[1] > 185 && p[2] > 185) ++t.light;
    }
  return t;
}
}  // namespace

class HXStickerItemTest : public UIKitFixture {};

TEST_F(HXStickerItemTest, AnImageWinsOverATextAndShowsInAnAnimatedImageView) {
  HXStickerItem item;
  item.setImage(solid(30, 20, 9));
  // Set after the image, so the result shows that the kind of content decides and not the setter
  // that ran last.
  item.setText(textOf("words", {1, 1, 1, 1}));
  EXPECT_EQ(item.displayImage(), item.image());
  auto view = std::dynamic_pointer_cast<HXMEGifView>(item.displayView());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->bounds().size, CGSizeMake(30, 20));
  EXPECT_FALSE(HXStickerItem().displayView());
  EXPECT_FALSE(HXStickerItem().displayImage());
}

TEST_F(HXStickerItemTest, TextRendersOnceWithAShadowThatContrastsWithIt) {
  HXStickerItem white, black;
  white.setText(textOf("Hello", {1, 1, 1, 1}));
  black.setText(textOf("Hello", {0, 0, 0, 1}));
  auto w = white.displayImage(), b = black.displayImage();
  ASSERT_TRUE(w && b);
  EXPECT_EQ(white.displayImage(), w);  // cached
  const auto tw = tally(*w->CGImage()), tb = tally(*b->CGImage());
  EXPECT_GT(tw.light, 50);  // the text
  EXPECT_GT(tw.dark, 20);   // its dark shadow
  EXPECT_GT(tb.dark, 50);
  EXPECT_GT(tb.light, 20);  // a light shadow under black text
  // Insets of 8 around the text.
  const auto size = w->size();
  EXPECT_GT(size.width, 16);
  white.setText(textOf("Hello again", {1, 1, 1, 1}));
  // The old picture is still held by w, so a new one cannot reuse its address and the comparison
  // stays meaningful.
  EXPECT_NE(white.displayImage(), w);
  EXPECT_GT(white.displayImage()->size().width, size.width);
  auto view = white.displayView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->layer()->contents(), white.displayImage());
}

TEST_F(HXStickerItemTest, AnimatedFramesFollowTheTime) {
  std::vector<std::shared_ptr<UIImage>> frames;
  for (uint8_t i = 0; i < 4; ++i) frames.push_back(solid(4, 4, i));
  HXStickerItem item;
  item.setImage(UIImage::animatedImageWithImages(frames, 1));
  // Four frames over 1 s last 0.25 s each: 0.3 falls in frame 1, 1.1 wraps round to 0.1 and so to
  // frame 0, and 0.99 is still in frame 3.
  EXPECT_EQ(item.displayImageAtTime(0.3), frames[1]);
  EXPECT_EQ(item.displayImageAtTime(1.1), frames[0]);
  EXPECT_EQ(item.displayImageAtTime(0.99), frames[3]);
  item.setImage(UIImage::animatedImageWithImages(frames, 0));  // no length: the first frame, no division by zero
  EXPECT_EQ(item.displayImageAtTime(0.5), frames[0]);
  HXStickerItem still;
  still.setImage(frames[2]);
  EXPECT_EQ(still.displayImageAtTime(3), frames[2]);
}

TEST_F(HXStickerItemTest, ArchivedTextItemKeepsItsRenderingAndRendersWithoutInsetsAfterANewText) {
  auto item = HXStickerItem::initMain();
  item->setText(textOf("Kept", {1, 0, 0, 1}));
  // Drawn before encoding, so that the archive has a cached rendering to carry.
  auto rendered = item->displayImage();
  auto bytes = archivedDataWithRootObject(item->encodeWithCoder(), true);
  ASSERT_TRUE(bytes);
  auto root = unarchivedObjectOfClasses({HXStickerItem::kClassName, HXText::kClassName, "UIImage"}, bytes.value());
  ASSERT_TRUE(root) << root.error().localizedDescription();
  auto back = HXStickerItem::initWithCoder(root.value());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isMain());
  EXPECT_EQ(back->textInsets(), UIEdgeInsets{});
  ASSERT_TRUE(back->displayImage());
  EXPECT_EQ(back->displayImage(), back->textCacheDisplayImage());  // not rendered again
  EXPECT_EQ(back->displayImage()->size(), rendered->size());
  EXPECT_EQ(back->displayImage()->CGImage()->pixels(), rendered->CGImage()->pixels());
  // The new text drops the restored picture, and the redraw uses the decoded item's zero insets:
  // the same words come out 8 + 8 = 16 narrower.
  back->setText(textOf("Kept", {1, 0, 0, 1}));
  EXPECT_NEAR(back->displayImage()->size().width, rendered->size().width - 16, 0.01);
  EXPECT_FALSE(HXStickerItem::initWithCoder({{"$class", "HXText"}}));
}

TEST_F(HXStickerItemTest, VideoItemGivesFramesAtTimesAndAViewThatPlaysAndRewinds) {
  TempDir dir;
  VideoFixture clip;
  clip.width = 96, clip.height = 64, clip.frames = 10, clip.fps = 10, clip.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("clip.mp4"), clip));
  auto item = std::make_shared<HXStickerItem>();
  item->setAsset(AVURLAsset::URLAssetWithURL(dir.file("clip.mp4")));
  // At 10 frames a second frame 4 covers 0.4 to 0.5 s, and 0.45 sits in its middle, away from
  // rounding at either border.
  auto frame = item->displayImageAtTime(0.45);
  ASSERT_TRUE(frame);
  EXPECT_EQ(MediaFixtures::frameNumberOf(*frame->CGImage()), 4);
  EXPECT_TRUE(item->generator());
  // Setting the very same asset still drops the generator that the frame request above created.
  item->setAsset(item->asset());
  EXPECT_FALSE(item->generator());

  auto view = std::dynamic_pointer_cast<HXMEVideoView>(item->displayView());
  ASSERT_TRUE(view);
  const double width = UIScreen::mainScreen().bounds().size.width;
  // The view takes the full screen width and keeps the clip's 96:64 shape, so a width of 390 would
  // give a height of 260.
  EXPECT_EQ(view->bounds().size, CGSizeMake(width, 64 * width / 96));
  runUntilIdle();  // the item loads, is ready, and plays
  ASSERT_TRUE(view->isPlaying());
  EXPECT_EQ(view->playerLayer()->player(), view->player());
  // Ten frames at 10 a second last 1 s, so 1.2 s is enough to reach the end.
  Clock::advance(1.2);  // past the end: back to zero
  runUntilIdle();
  EXPECT_NEAR(view->player()->currentTime(), 0, 1e-9);
}
