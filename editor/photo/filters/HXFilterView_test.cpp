/*
 * Checks the colour matrix view against hand-worked pixel values, and the editors' invert effect
 * against the view's own. Pictures are solid or split into two colours, so single pixels away from
 * the seam are enough. The last test follows the same inversion through a full picture, a
 * thumbnail and a rendered view.
 */
#include "editor/photo/filters/HXFilterView.h"

#include <gtest/gtest.h>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/YRFilterBarSmallImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
std::shared_ptr<UIImage> solid(std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 4; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
  return UIImage::imageWithCGImage(CGImage::withPixels(2, 2, std::move(px)));
}

// Red on the left half, blue on the right.
std::shared_ptr<UIImage> redLeftBlueRight(int w, int h) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The halves are equal for an even width; with an odd one the middle column would be blue,
      // as w / 2 rounds down.
      const std::array<uint8_t, 4> c = x < w / 2 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
      px.insert(px.end(), c.begin(), c.end());
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Alpha is left out, so the expected strings name three channels.
std::string rgb(std::array<uint8_t, 4> p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Each channel within `tolerance` of the expected one.
::testing::AssertionResult near(std::array<uint8_t, 4> got, std::array<int, 3> want, int tolerance) {
  for (size_t i = 0; i < 3; ++i)
    if (std::abs(int(got[i]) - want[i]) > tolerance) return ::testing::AssertionFailure() << "got " << rgb(got);
  return ::testing::AssertionSuccess();
}

using HXFilterViewTest = UIKitFixture;
}  // namespace

TEST_F(HXFilterViewTest, TypeZeroOrUnknownShowsThePictureUnchangedWithoutEditState) {
  auto view = HXFilterView::initWithFrame(CGRectMake(0, 0, 100, 80));
  auto picture = solid({100, 150, 200, 255});
  view->setImage(picture);
  // The two numbers just outside the table's range of 1 to 17.
  for (uint64_t type : {0u, 18u}) {
    view->setCmType(type);
    // Compares pointers: the view must show the very same picture, not an equal copy.
    EXPECT_EQ(view->filterImage(), picture) << type;
    EXPECT_EQ(view->image(), picture);
    EXPECT_FALSE(view->data()) << type;
  }
  EXPECT_EQ(view->imageView()->contentMode(), UIViewContentMode::ScaleAspectFit);
  EXPECT_EQ(view->imageView()->frame(), view->bounds());
}

TEST_F(HXFilterViewTest, TheFixedMatricesAndTheEditState) {
  // For type 1 red is 1.7 * 100 + 0.1 * 150 + 0.1 * 200 - 73.1 = 131.9, cut to 131; blue is 15 +
  // 320 - 73.1 = 261.9, held at 255.
  struct Case {
    uint64_t type;
    const char* expected;
  };
  // On (100, 150, 200): weights truncated, clamped to 0..255.
  for (const auto& c : {Case{1, "131,201,255"}, Case{7, "120,135,160"}, Case{10, "192,171,133"},
                        Case{14, "143,143,143"}, Case{15, "156,106,56"}}) {
    auto view = HXFilterView::initWithFrame(CGRectMake(0, 0, 10, 10));
    view->setCmType(c.type);
    view->setImage(solid({100, 150, 200, 255}));  // shown through the type already set
    EXPECT_EQ(rgb(view->filterImage()->CGImage()->pixelAt(0, 0)), c.expected) << c.type;
    ASSERT_TRUE(view->data());
    EXPECT_EQ(view->data()->HXFilterViewData, c.type);
  }
  // The channels differ on purpose: a grey would pass unchanged through type 16, which swaps red
  // and blue, and the test would miss it.
  for (uint64_t type = 1; type <= 17; ++type)
    EXPECT_NE(HXImageForColorMatrixType(solid({100, 150, 200, 255}), type)->CGImage()->pixelAt(0, 0),
              (std::array<uint8_t, 4>{100, 150, 200, 255}))
        << type;

  auto view = HXFilterView::initWithFrame(CGRectMake(0, 0, 10, 10));
  view->setImage(solid({10, 20, 30, 255}));
  view->setData(HXFilterViewEditData{14});
  EXPECT_EQ(view->cmType(), 14u);
  // Clearing the state must undo the matrix as well as the number.
  view->setData(std::nullopt);
  EXPECT_EQ(view->cmType(), 0u);
  EXPECT_EQ(view->filterImage(), view->image());
}

// The invert effect of the editors and the view's inverting matrix turn red into cyan and
// blue into yellow, in the picture, its small copy for the thumbnails and what is rendered.
TEST_F(HXFilterViewTest, InvertingARedAndBlueHalvedPicture) {
  auto picture = redLeftBlueRight(1200, 800);
  // Invert is 11 among the editors' effects but 15 among the view's matrices; the two numberings
  // are separate.
  auto inverted = HXFilterImageForEffectType(picture, 11);
  ASSERT_EQ(HXFilterNameForEffectType(11), "Invert");
  ASSERT_TRUE(inverted);
  ASSERT_EQ(inverted->CGImage()->width(), 1200);
  // The samples lie in the middle of each half, at 300 and 900 of 1200, far from the seam at 600.
  EXPECT_TRUE(near(inverted->CGImage()->pixelAt(300, 400), {0, 255, 255}, 2));
  EXPECT_TRUE(near(inverted->CGImage()->pixelAt(900, 400), {255, 255, 0}, 2));

  // The small copy keeps the 3:2 shape, 300 x 200, so its seam is at 150 and the samples at 60 and
  // 240 stay clear of it.
  auto thumbnail = HXFilterImageForEffectType(YRFilterBarSmallImage(picture, 3), 11);
  ASSERT_EQ(thumbnail->CGImage()->width(), 300);
  EXPECT_EQ(thumbnail->CGImage()->height(), 200);
  EXPECT_TRUE(near(thumbnail->CGImage()->pixelAt(60, 100), {0, 255, 255}, 2));
  EXPECT_TRUE(near(thumbnail->CGImage()->pixelAt(240, 100), {255, 255, 0}, 2));

  auto view = HXFilterView::initWithFrame(CGRectMake(0, 0, 300, 200));
  window()->addSubview(view);
  view->setImage(picture);
  view->setCmType(15);
  // Lets pending work finish before the view is rendered.
  runUntilIdle();
  auto shot = UIViewRenderer::renderView(*view, 1);
  ASSERT_EQ(shot->width(), 300);
  // View and picture are both 3:2, so aspect fit leaves no bars. The tolerance is needed because
  // this matrix turns 255 into -255 + 255 + 1 = 1, not 0.
  EXPECT_TRUE(near(shot->pixelAt(75, 100), {0, 255, 255}, 2));
  EXPECT_TRUE(near(shot->pixelAt(225, 100), {255, 255, 0}, 2));
}
