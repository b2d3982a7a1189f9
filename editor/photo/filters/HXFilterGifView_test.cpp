/*
 * Plays and renders small animations of solid grey frames, so that one pixel is enough to tell
 * which frame came out. The tests move time forward themselves through the fixture's advance and
 * then look at the view's time, link, loop count or rendered pictures. Besides the GIF view they
 * cover the frame duration helpers, the data view, the sticker player and the weak link target.
 */
#include "editor/photo/filters/HXFilterGifView.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/photo/filters/HXDataFilterImageView.h"
#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXGifFrameDurations.h"
#include "editor/photo/filters/HXMEGifView.h"
#include "editor/photo/filters/HXWeakSelectorTarget.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/CIFilter.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIKitFixture.h"

namespace {

// Every byte gets the same value, alpha included, so the first byte of any pixel gives back the
// grey.
std::shared_ptr<UIImage> solidGrey(uint8_t grey, int w = 4, int h = 4) {
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, grey)));
}

std::shared_ptr<UIImage> animation(int frames, double seconds) {
  std::vector<std::shared_ptr<UIImage>> images;
  // The greys run 10, 30, 50 and so on; they fit a byte for up to thirteen frames, as 10 + 20 * 12
  // = 250.
  for (int i = 0; i < frames; ++i) images.push_back(solidGrey(uint8_t(10 + 20 * i)));
  return UIImage::animatedImageWithImages(images, seconds);
}

// GIF bytes written by the image library: solid frames of the greys, delays in ms.
HXFilterGifView::Data gifOf(const std::vector<uint8_t>& greys, const std::vector<int>& delays) {
  const int w = 4, h = 4;
  std::vector<uint8_t> px;
  for (uint8_t g : greys)
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {g, g, g, 255});
  auto bytes = VNTestMedia::gifOfFrames(px, w, h, delays);
  // A null result lets a test stop at its own ASSERT_TRUE instead of playing an empty file.
  if (bytes.empty()) return nullptr;
  return std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

uint8_t greyOf(const std::shared_ptr<UIImage>& image) { return image->CGImage()->pixelAt(1, 1)[0]; }

class HXFilterGifViewTest : public UIKitFixture {
 protected:
  // The log is emptied so that its last line comes from the test now running.
  void SetUp() override {
    UIKitFixture::SetUp();
    SystemLog::clear();
  }
  // Builds any of the view classes at the same 4 x 4 size and puts it in the fixture's window.
  template <class View>
  std::shared_ptr<View> make() {
    auto view = std::make_shared<View>(CGRectMake(0, 0, 4, 4));
    window()->addSubview(view);
    return view;
  }
};

TEST_F(HXFilterGifViewTest, TenFramesOverTwoSecondsShowEachForAFifth) {
  auto view = make<HXFilterGifView>();
  view->setContextType(5);
  view->setImageByUIImage(animation(10, 2));
  // No per-frame list was given, so each index gets the common share, 2 / 10 = 0.2.
  EXPECT_FLOAT_EQ(view->frameDurationAtIndex(3), 0.2f);
  ASSERT_TRUE(view->displayLink());
  std::vector<double> changes;
  double last = view->CIImageTime();
  const double tick = CADisplayLink::frameDuration();
  // 2.5 s is longer than one pass of 2 s, so the step from the last frame back to the first is
  // measured too. Rounding keeps a quotient just below a whole number from losing a tick.
  for (int i = 0; i < int(std::lround(2.5 / tick)); ++i) {
    advance(tick);
    // The view's time is the frame index plus 1, so a change in it marks the moment another frame
    // was shown.
    if (view->CIImageTime() != last) changes.push_back(std::stod(elapsed())), last = view->CIImageTime();
  }
  // About twelve changes fit into 2.5 s. Without this check the loop below would pass on an empty
  // list.
  ASSERT_GE(changes.size(), 10u);
  // A frame can change only on a tick, so a gap may be off by up to one tick; the 1e-9 absorbs
  // rounding.
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 0.2, tick + 1e-9) << i;
}

TEST_F(HXFilterGifViewTest, FrameDurations) {
  CGImageProperties p;
  // An unclamped delay of 0 counts as not given, so the plain delay is used. With both at 0 the
  // result is 0.1, and a positive unclamped delay wins over the plain one.
  p.gifUnclampedDelayTime = 0, p.gifDelayTime = 0.05;
  EXPECT_DOUBLE_EQ(HXGifFrameDuration(p), 0.05);
  p.gifDelayTime = 0;
  EXPECT_DOUBLE_EQ(HXGifFrameDuration(p), 0.1);
  p.gifUnclampedDelayTime = 0.02;
  EXPECT_DOUBLE_EQ(HXGifFrameDuration(p), 0.02);
  // A list of 3 for 5 frames wraps; an empty list is none; 0 or less counts 0.1 s.
  EXPECT_FLOAT_EQ(HXFrameDurationAtIndex({0.1, 0.2, 0.3}, 4, 9), 0.2f);
  // Without a list the last argument, the duration common to all frames, is returned whatever the
  // index.
  EXPECT_FLOAT_EQ(HXFrameDurationAtIndex({}, 4, 0.25), 0.25f);
  EXPECT_FLOAT_EQ(HXFrameDurationAtIndex({0.3, 0}, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(HXFrameDurationAtIndex({}, 0, 0), 0.1f);
}

TEST_F(HXFilterGifViewTest, ZeroDurationsDoNotHang) {
  auto view = make<HXFilterGifView>();
  // Neither the list nor the image's own length gives a positive duration. If 0 were used as it
  // is, displayGif would subtract nothing from its timestamp and its loop would not end.
  view->setImageByUIImage(animation(3, 0), {0, -1});
  advance(1);
  EXPECT_GT(view->CIImageTime(), 0);
  auto gifView = make<HXMEGifView>();
  gifView->setImage(animation(3, 0));
  advance(1);
  EXPECT_EQ(gifView->imageRefs().size(), 3u) << "every frame came due";
}

TEST_F(HXFilterGifViewTest, AGifThroughAFilterRendersEveryFrameFiltered) {
  // Five different delays show that each frame keeps its own: the third is 0.3 s and the sum is
  // 1.5 s.
  auto data = gifOf({10, 60, 110, 160, 210}, {100, 200, 300, 400, 500});
  ASSERT_TRUE(data);
  auto view = make<HXFilterGifView>();
  view->setFilter(HXFilter::filterWithCIFilterName("CIColorInvert"));
  view->setGifData(data);
  EXPECT_EQ(view->frameCount(), 5);
  ASSERT_EQ(view->durations().size(), 5u);
  EXPECT_NEAR(view->durations()[2], 0.3, 1e-6);
  auto rendered = view->renderedAnimatedUIImage();
  ASSERT_EQ(rendered->images().size(), 5u);
  EXPECT_NEAR(rendered->duration(), 1.5, 1e-6);
  // Each frame is its source frame inverted, in order.
  auto source = CGImageSourceCreateWithData(*data);
  // The expected value comes from decoding the same bytes, not from the greys above, so a shift
  // made while writing the GIF can't fail the test.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(greyOf(rendered->images()[i]), 255 - source->createImageAtIndex(i)->pixelAt(1, 1)[0]) << i;
  // Inversion turns the brightest source frame, the last, into the darkest.
  EXPECT_LT(greyOf(rendered->images()[4]), greyOf(rendered->images()[0]));
  view->setGifData(data);  // the same data object changes nothing
  EXPECT_EQ(view->frameCount(), 5);
}

TEST_F(HXFilterGifViewTest, LoopCountStopsAfterThatManyPasses) {
  auto view = make<HXFilterGifView>();
  view->setLoopCount(2);
  // Each frame lasts 0.1 s, so two passes are over after about 0.4 s; the second that follows
  // would hold about five passes if nothing stopped them.
  view->setImageByUIImage(animation(2, 0.2));
  advance(1);
  EXPECT_EQ(view->loopTimes(), 2u);
  EXPECT_TRUE(view->displayLink()->isPaused());
  view->setAutoPlay(false);
  auto paused = make<HXFilterGifView>();
  // There is no link yet, so this only stores the flag that is read when the animation arrives.
  paused->setAutoPlay(false);
  paused->setImageByUIImage(animation(2, 0.2));
  EXPECT_TRUE(paused->displayLink()->isPaused()) << "starts paused without auto play";
  paused->setImageByUIImage(solidGrey(9));
  EXPECT_EQ(paused->displayLink(), nullptr) << "still content has no link";
}

TEST_F(HXFilterGifViewTest, StillContentDropsTheAnimationItReplaces) {
  auto view = make<HXFilterGifView>();
  view->setImageByUIImage(animation(3, 1));
  EXPECT_TRUE(view->gifImage());
  view->setImageByUIImage(solidGrey(77));
  EXPECT_EQ(view->gifImage(), nullptr);
  // With no frames left this takes the fallback to the base view's own rendering.
  auto rendered = view->renderedAnimatedUIImage();
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(rendered->images().empty());
  EXPECT_EQ(greyOf(rendered), 77) << "the still picture, not the old animation";
  view->setImageByUIImage(nullptr);
  EXPECT_EQ(view->renderedAnimatedUIImage(), nullptr);
}

TEST_F(HXFilterGifViewTest, DataWithoutAnImageIsLoggedAndFreed) {
  auto view = make<HXFilterGifView>();
  // Four bytes that are no image give no frames, so setupDisplayLink writes the line and frees the
  // data it was just given.
  view->setGifData(std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{'n', 'o', 'p', 'e'}));
  EXPECT_EQ(SystemLog::lines().back(), "Unable to interpret gif data");
  EXPECT_EQ(view->gifData(), nullptr);
  EXPECT_EQ(view->displayLink(), nullptr);
}

TEST_F(HXFilterGifViewTest, TheDataViewsStateIsItsEffectType) {
  auto view = make<HXDataFilterImageView>();
  EXPECT_EQ(view->data(), std::nullopt);
  // Type 5 is the fifth entry of the effect table, CIPhotoEffectMono.
  view->setData(HXDataFilterImageViewData{5});
  EXPECT_EQ(view->type(), 5u);
  ASSERT_TRUE(view->filter());
  EXPECT_EQ(view->filter()->CIFilter()->name(), "CIPhotoEffectMono");
  EXPECT_EQ(view->data()->HXDataFilterImageViewData, 5u);
  // No state means type 0, which also takes the filter away.
  view->setData(std::nullopt);
  EXPECT_EQ(view->type(), 0u);
  EXPECT_EQ(view->filter(), nullptr);
}

TEST_F(HXFilterGifViewTest, TheStickerPlayerDecodesOnceAndKeepsEXIFOrientation) {
  TempDir dir;
  // Written with EXIF orientation 6, which the view must report as Right.
  ASSERT_TRUE(VNTestMedia::writePicture(dir.file("turned.jpg"), 8, 4, "jpg", 6));
  auto view = make<HXMEGifView>();
  view->setData(std::make_shared<std::vector<uint8_t>>(*readFileBytes(dir.file("turned.jpg"))));
  EXPECT_EQ(view->orientation(), UIImageOrientation::Right);
  // The orientation can be read right after setData, but the decoded picture arrives only once the
  // queued work has run.
  runUntilIdle();
  EXPECT_TRUE(view->layer()->contents()) << "still content decoded off the main thread";

  auto gif = make<HXMEGifView>();
  gif->setData(gifOf({10, 60, 110}, {100, 100, 100}));
  EXPECT_EQ(gif->serialQueue()->label(), "HXMEGifViewSerial");
  // Three frames of 0.1 s make a pass of 0.3 s, so 0.65 s covers two passes. The list must still
  // hold 3 images, which shows that the second pass reused them.
  advance(0.65);
  EXPECT_EQ(gif->imageRefs().size(), 3u);
  EXPECT_TRUE(gif->layer()->contents());
  auto image = gif->image();
  ASSERT_EQ(image->images().size(), 3u);
  EXPECT_NEAR(image->duration(), 0.3, 1e-6);
}

TEST_F(HXFilterGifViewTest, TheLinkHoldsTheViewOnlyWeakly) {
  std::weak_ptr<HXFilterGifView> weak;
  std::shared_ptr<CADisplayLink> link;
  {
    auto view = std::make_shared<HXFilterGifView>(CGRectMake(0, 0, 4, 4));
    view->setImageByUIImage(animation(2, 0.2));
    // Held beyond the view's life, so the link itself can be examined after the view is gone.
    link = view->displayLink();
    weak = view;
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(link->isValid()) << "invalidated as the view went";
  // Time moves on after the view's end to show that no late tick reaches it.
  advance(0.5);

  int calls = 0;
  struct Target : NSObject {
    int* calls;
    void tick(CADisplayLink&) { ++*calls; }
  };
  auto target = std::make_shared<Target>();
  target->calls = &calls;
  auto proxy = HXWeakSelectorTarget::initWithTarget(target, &Target::tick);
  // Serves only as the argument of the call; it has no target or callback of its own.
  auto probe = CADisplayLink::displayLinkWithTarget(nullptr, nullptr);
  EXPECT_TRUE(proxy->sendMessageToTarget(*probe));
  EXPECT_EQ(calls, 1);
  // This was the last strong reference, so the proxy now reports false and the count stays at 1.
  target.reset();
  EXPECT_FALSE(proxy->sendMessageToTarget(*probe));
  EXPECT_EQ(calls, 1);
}

}  // namespace
