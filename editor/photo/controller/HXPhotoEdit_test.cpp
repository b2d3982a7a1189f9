/*
 * Checks what a finished edit hands back for a still picture, an animated one and none at all.
 * Each test builds pictures in memory, constructs the edit directly and then reads its poster,
 * encoded data and delays. The encoded bytes are decoded again, so the tests judge what a reader
 * of the data would see and not just that bytes exist.
 */
#include "editor/photo/controller/HXPhotoEdit.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {

// All four bytes of a pixel are 200. The width and height are pixels, so a scale of 2 halves the
// size in points.
std::shared_ptr<UIImage> translucentGrey(int w, int h, double scale = 1) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 200);
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)), scale);
}

std::shared_ptr<UIImage> animation(size_t frames, double duration) {
  std::vector<std::shared_ptr<UIImage>> list;
  for (size_t i = 0; i < frames; ++i) list.push_back(translucentGrey(40, 20));
  return UIImage::animatedImageWithImages(list, duration);
}

// The ratio of 2 is a marker that the still picture test looks for in the stored edit data.
HXEditingViewPhotoEditData someEdit() { return {HXEditingViewRatioData{2}, std::nullopt}; }

TEST(HXPhotoEdit, AStillPictureGivesAPosterWithItsShorterSideAt160AndJPEGData) {
  struct Case {
    int w, h;
    double scale;
    // In points: 3000x2000 shrinks by 160/2000 to 240x160, and 2000x3000 at scale 2 is 1000x1500
    // points, which gives 160x240.
    CGSize poster;
  } cases[] = {
      {3000, 2000, 1, {240, 160}},
      {100, 50, 1, {100, 50}},   // the shorter side stays below 160
      {2000, 3000, 2, {160, 240}},  // points, not pixels
  };
  for (const auto& c : cases) {
    auto source = translucentGrey(10, 10);
    auto preview = translucentGrey(c.w, c.h, c.scale);
    HXPhotoEdit edit(source, preview, someEdit());
    EXPECT_EQ(edit.editImage(), source);
    EXPECT_EQ(edit.editPreviewImage(), preview);
    EXPECT_FALSE(edit.durations());
    ASSERT_TRUE(edit.editPosterImage()) << c.w;
    EXPECT_EQ(edit.editPosterImage()->size(), c.poster) << c.w << "x" << c.h;
    ASSERT_TRUE(edit.editPreviewData());
    auto decoded = CGImage::decode(*edit.editPreviewData(), false);
    ASSERT_TRUE(decoded) << "JPEG that the image library reads";
    // A JPEG stream starts with the byte 0xFF.
    EXPECT_EQ(edit.editPreviewData()->at(0), 0xFF);
    EXPECT_EQ(decoded->frames[0]->width(), c.w);
    EXPECT_EQ(decoded->frames[0]->height(), c.h);
    ASSERT_TRUE(edit.editData().HXClippingViewData);
    EXPECT_EQ(edit.editData().HXClippingViewData->kHXEditingViewData_gridView_aspectRatio, 2u);
  }
}

TEST(HXPhotoEdit, AnAnimatedPictureGivesGIFDataWithItsDelaysWhenTheirCountMatches) {
  // Nine delays do not fit ten frames, so the expected delay is then the 1.0 second duration
  // shared out, 100 ms a frame.
  const std::vector<double> ten(10, 0.3), nine(9, 0.3);
  struct Case {
    std::optional<std::vector<double>> durations;
    int delayMs;  // as the image library reads it
  } cases[] = {{ten, 300}, {nine, 100}, {std::nullopt, 100}};
  for (const auto& c : cases) {
    HXPhotoEdit edit(nullptr, animation(10, 1.0), c.durations, someEdit());
    ASSERT_TRUE(edit.editPreviewData());
    EXPECT_EQ(std::string(edit.editPreviewData()->begin(), edit.editPreviewData()->begin() + 3), "GIF");
    const auto read = VNTestMedia::readGIF(*edit.editPreviewData());
    EXPECT_EQ(read.delays, std::vector<int>(10, c.delayMs)) << (c.durations ? c.durations->size() : 0);
    // The list comes back as it was given, even when its count did not fit the frames.
    EXPECT_EQ(edit.durations(), c.durations);
    ASSERT_TRUE(edit.editPosterImage());
    EXPECT_TRUE(edit.editPosterImage()->images().empty()) << "the first frame";
    EXPECT_EQ(edit.editPosterImage()->size(), CGSizeMake(40, 20));
  }
}

TEST(HXPhotoEdit, NoRenderedPictureLeavesPosterAndDataEmpty) {
  HXPhotoEdit edit(translucentGrey(10, 10), nullptr, someEdit());
  EXPECT_FALSE(edit.editPreviewImage());
  EXPECT_FALSE(edit.editPosterImage());
  EXPECT_FALSE(edit.editPreviewData());
}

}  // namespace
