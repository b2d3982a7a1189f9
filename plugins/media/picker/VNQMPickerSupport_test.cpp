/*
 * Checks three helpers of the picker: turning GIF data into an animated image, reading and moving
 * a view's frame, and the bounce animation on a layer. The GIF tests either encode a real file in
 * memory or hand an image source ready-made frame properties. The bounce test drives the fixture's
 * clock by hand and reads the presented scale between the steps. The GIF frame limit lives in the
 * shared picker config and is set back once its cases are through.
 */
#include <gtest/gtest.h>

#include "platform/graphics/CGImageDestination.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIView.h"
#include "plugins/media/picker/UIImageVNQMGIF.h"
#include "plugins/media/picker/UIViewVNLayout.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"

namespace {

// Encodes a GIF of 2 x 2 opaque frames, each with the same delay. Frame i is a plain grey of value
// i % 256, so shades repeat after 256 frames. The destination writes into the shared buffer, which
// is complete only after the finalize call and is then returned as a copy.
std::vector<uint8_t> gif(size_t frames, double delay) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto destination = CGImageDestinationCreateWithData(data, "com.compuserve.gif", frames);
  CGImageDestinationProperties file;
  file.gifLoopCount = 0;
  CGImageDestinationSetProperties(*destination, file);
  for (size_t i = 0; i < frames; ++i) {
    CGImageDestinationProperties p;
    p.gifDelayTime = delay;
    std::vector<uint8_t> rgba(4 * 4, uint8_t(i % 256));
    // The fill above also set the alpha bytes to the shade; they are put to 255 so that dark
    // frames are not transparent.
    for (size_t k = 3; k < rgba.size(); k += 4) rgba[k] = 255;
    CGImageDestinationAddImage(*destination, CGImage::withPixels(2, 2, rgba), p);
  }
  EXPECT_TRUE(CGImageDestinationFinalize(*destination));
  return *data;
}

TEST(VNQMPickerGIF, FramesAreSampledAndTheirDurationsScaled) {
  auto& config = VNQMImagePickerConfig::sharedInstance();
  struct Case {
    size_t frames;
    int64_t limit;
    size_t kept;
    double duration;
  } cases[] = {
      {1000, 200, 200, 200 * 0.05 * 3},  // interval 5, factor 3
      {250, 200, 250, 250 * 0.05},       // interval 1: every frame
      {250, 0, 250, 250 * 0.05},         // 0 reads as 200
      {10, 4, 4, 4 * 0.05 * 3},          // interval (10 + 2) / 4 = 3: frames 0, 3, 6, 9
  };
  for (const auto& c : cases) {
    config.setGifPreviewMaxImagesCount(c.limit);
    auto image = sd_qm_animatedGIFWithData(gif(c.frames, 0.05));
    ASSERT_TRUE(image) << c.frames;
    EXPECT_EQ(image->images().size(), c.kept) << c.frames;
    EXPECT_NEAR(image->duration(), c.duration, 1e-6) << c.frames;
  }
  config.setGifPreviewMaxImagesCount(200);
  EXPECT_FALSE(sd_qm_animatedGIFWithData(std::nullopt));
  // A single frame gives a plain image, with no list of frames.
  auto still = sd_qm_animatedGIFWithData(gif(1, 0.05));
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->images().empty());
}

TEST(VNQMPickerGIF, FrameDurationsFromTheDelays) {
  auto frame = [](std::optional<double> unclamped, std::optional<double> delay) {
    CGImageProperties p;
    p.gifUnclampedDelayTime = unclamped;
    p.gifDelayTime = delay;
    return p;
  };
  // The source gets no data, only frame properties, so delays can be missing or differ from each
  // other in ways gif() can't produce.
  CGImageSource source({}, "gifload", "com.compuserve.gif", 5,
                       {frame(0.01, 0.1), frame(0.011, 0.1), frame(std::nullopt, 0.2), frame(std::nullopt, std::nullopt),
                        frame(0.5, 0.1)});
  // The unclamped delay wins over the plain one (0.5 over 0.1), which serves when the first is
  // missing (0.2). With neither the result is 0.1. A delay of 0.01 also comes out as 0.1, while
  // 0.011 is kept.
  const float expected[] = {0.1f, 0.011f, 0.2f, 0.1f, 0.5f};
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(sd_frameDurationAtIndex(i, source), expected[i]) << i;
}

TEST(VNQMPickerLayout, AccessorsKeepWhatTheirRowSays) {
  UIView view(CGRectMake(10, 20, 50, 40));
  EXPECT_EQ(vnqm_right(view), 60);
  EXPECT_EQ(vnqm_bottom(view), 60);
  // Setting an edge or a centre moves the view and keeps its size: right 200 less width 50 gives
  // left 150.
  setVnqm_right(view, 200);
  EXPECT_EQ(vnqm_left(view), 150);
  EXPECT_EQ(vnqm_width(view), 50);
  setVnqm_bottom(view, 100);
  EXPECT_EQ(vnqm_top(view), 60);
  setVnqm_centerX(view, 100);
  EXPECT_EQ(vnqm_left(view), 75);
  EXPECT_EQ(vnqm_centerY(view), 80);
  setVnqm_centerY(view, 20);
  EXPECT_EQ(vnqm_top(view), 0);
  // Setting a size keeps the origin, not the centre, so left stays at 75.
  setVnqm_width(view, 10);
  setVnqm_height(view, 5);
  EXPECT_EQ(vnqm_origin(view).x, 75);
  setVnqm_origin(view, CGPointMake(1, 2));
  EXPECT_EQ(vnqm_size(view).width, 10);
  setVnqm_size(view, CGSizeMake(7, 8));
  EXPECT_EQ(vnqm_left(view), 1);
  EXPECT_EQ(vnqm_height(view), 8);
  setVnqm_left(view, 3);
  setVnqm_top(view, 4);
  EXPECT_EQ(view.frame().origin.x, 3);
  EXPECT_EQ(view.frame().origin.y, 4);
}

using VNQMPickerBounce = UIKitFixture;

// The scale on screen: 1 when no animation moves it.
double vnqm_presentationScale(const CALayer& layer) {
  auto v = layer.presentationValue("transform.scale");
  return v ? std::get<double>(*v) : 1.0;
}

// The scale on screen at the end of each step and half-way through it.
TEST_F(VNQMPickerBounce, StepsFollowTheType) {
  struct Case {
    uint64_t type;
    double scale1, scale2;
  };
  // Type 7 stands for values other than 0 and 1 and moves like type 1.
  for (const Case& c : {Case{0, 1.15, 0.92}, Case{1, 0.5, 1.15}, Case{7, 0.5, 1.15}}) {
    SCOPED_TRACE(c.type);
    auto layer = std::make_shared<CALayer>();
    showOscillatoryAnimationWithLayer(layer, c.type);
    EXPECT_NEAR(vnqm_presentationScale(*layer), 1.0, 1e-9);
    advance(0.075);
    // Half-way in time is half-way in scale, for example 1.075 between 1 and 1.15.
    EXPECT_NEAR(vnqm_presentationScale(*layer), (1.0 + c.scale1) / 2, 1e-6);
    advance(0.075);
    // Work due at the end of a step has to run before the clock moves on, so that the next step
    // starts from this moment.
    runUntilIdle();
    EXPECT_NEAR(vnqm_presentationScale(*layer), c.scale1, 1e-6);
    advance(0.075);
    EXPECT_NEAR(vnqm_presentationScale(*layer), (c.scale1 + c.scale2) / 2, 1e-6);
    advance(0.075);
    runUntilIdle();
    EXPECT_NEAR(vnqm_presentationScale(*layer), c.scale2, 1e-6);
    advance(0.05);
    EXPECT_NEAR(vnqm_presentationScale(*layer), (c.scale2 + 1.0) / 2, 1e-6);
    advance(0.05);
    runUntilIdle();
    EXPECT_NEAR(vnqm_presentationScale(*layer), 1.0, 1e-6);
    advance(0.01);  // past the last step's end, whatever the clock's rounding
    runUntilIdle();
    EXPECT_TRUE(layer->animationKeys().empty());
  }
}

}  // namespace
