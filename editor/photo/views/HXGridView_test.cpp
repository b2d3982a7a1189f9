/*
 * Drives a crop grid in a test window and checks the frame it ends with, its mask, the handles'
 * interaction flags and the delegate calls. Drag cases hand the grid its resize calls directly
 * with a planted translation, while touch cases send samples through hit testing and the pan
 * recogniser. The shared set-up leaves a 200 x 200 frame at (50, 50) inside a max rect reaching
 * from (20, 20) to (355, 620), so expected numbers are offsets from those edges. Ratio,
 * orientation and angle stay on the grid between steps, so the order of calls within a test
 * matters.
 */
#include "editor/photo/views/HXGridView.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/HXExtraAspectRatio.h"
#include "editor/photo/views/HXGridLayer.h"
#include "editor/photo/views/HXGridMaskLayer.h"
#include "editor/photo/views/HXGridViewDelegate.h"
#include "editor/photo/views/HXResizeControl.h"
#include "platform/device/Device.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Implements all four optional operations, so the log holds the exact sequence of calls the grid
// made.
struct GridEvents : HXGridViewDelegate {
  std::vector<std::string> log;
  std::optional<Done> hx_gridViewDidBeginResizing(HXGridView&) override { return note("begin"); }
  std::optional<Done> hx_gridViewDidResizing(HXGridView&) override { return note("resizing"); }
  std::optional<Done> hx_gridViewDidEndResizing(HXGridView&) override { return note("end"); }
  std::optional<Done> hx_gridViewDidAspectRatio(HXGridView&) override { return note("ratio"); }
  // Answering done rather than std::nullopt marks the operation as implemented.
  std::optional<Done> note(const char* what) {
    log.push_back(what);
    return done;
  }
};

// Rounds to hundredths so that floating-point residue cannot fail a comparison. std::to_string
// gives six decimals: 230 becomes "230.000000", loses its zeros down to "230." and then the point.
// The strip stops at the point, so the zeros of a whole number such as 200 survive.
std::string text(const CGRect& r) {
  auto n = [](double v) {
    auto s = std::to_string(std::round(v * 100) / 100);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return "(" + n(r.origin.x) + ", " + n(r.origin.y) + ", " + n(r.size.width) + ", " + n(r.size.height) + ")";
}

class HXGridViewTest : public UIKitFixture {
 protected:
  std::shared_ptr<HXGridView> grid;
  // The fixture has to own the recorder: the grid holds its delegate weakly and would otherwise
  // lose it at once.
  std::shared_ptr<GridEvents> events = std::make_shared<GridEvents>();
  void SetUp() override {
    UIKitFixture::SetUp();
    grid = HXGridView::initWithFrame(CGRectMake(0, 0, 375, 640));
    grid->setDelegate(events);
    // Set before the frame, because a new frame is held to the max rect's height.
    grid->setControlMaxRect(CGRectMake(20, 20, 335, 600));
    grid->setGridRect(CGRectMake(50, 50, 200, 200));
    window()->addSubview(grid);
    runUntilIdle();
  }
  // One drag of the handle by the translation, as its delegate calls arrive.
  std::string dragged(const std::shared_ptr<HXResizeControl>& handle, double tx, double ty) {
    // Begin has to come first: it stores the current frame as initialRect, from which the resize
    // call works out the new one.
    grid->hx_resizeConrolDidBeginResizing(*handle);
    handle->TEST_setTranslation(CGPointMake(tx, ty));
    grid->hx_resizeConrolDidResizing(*handle);
    grid->hx_resizeConrolDidEndResizing(*handle);
    // Read before the frame is put back for the next case. The reset frame is square, so a 1:1
    // ratio still in force leaves it as it is.
    auto result = text(grid->gridRect());
    grid->setGridRect(CGRectMake(50, 50, 200, 200));
    return result;
  }
};

// The initial frame and the max rect are both the bounds inset by 20 on each side: 300 x 400 gives
// 260 x 360. The mask's rectangle already reads as its final value while the animation towards it
// is still attached.
TEST_F(HXGridViewTest, ANewGridIsFreeWithItsLayersHandlesAndMask) {
  auto fresh = HXGridView::initWithFrame(CGRectMake(0, 0, 300, 400));
  EXPECT_EQ(fresh->aspectRatio(), 0u);
  EXPECT_EQ(fresh->gridRect(), CGRectMake(20, 20, 260, 360));
  EXPECT_EQ(fresh->controlMaxRect(), CGRectMake(20, 20, 260, 360));
  EXPECT_EQ(fresh->controlMinSize(), CGSizeMake(80, 80));
  EXPECT_TRUE(fresh->showMaskLayer());
  EXPECT_EQ(fresh->gridMaskLayer()->maskRect(), CGRectMake(20, 20, 260, 360));
  EXPECT_NE(fresh->gridMaskLayer()->animationForKey(kHXGridMaskLayerAnimationKey), nullptr);
  ASSERT_EQ(fresh->layer()->sublayers().size(), 2u);
  EXPECT_EQ(fresh->layer()->sublayers()[1], fresh->gridLayer());  // the lines over the mask
  EXPECT_DOUBLE_EQ(fresh->gridLayer()->lineWidth(), 2);
  EXPECT_EQ(fresh->gridLayer()->gridColor(), UIColor::whiteColor());
  EXPECT_EQ(fresh->subviews().size(), 8u);
  EXPECT_EQ(fresh->subviews()[0], fresh->topLeftCornerView());
  EXPECT_EQ(fresh->subviews()[7], fresh->rightEdgeView());
}

// Corner handles are 30 x 30 and centred on the frame's corners: 50 - 15 = 35 and 250 - 15 = 235.
// Edge handles fill the gap between two corners, from 65 to 235, hence 170 long, so no two handles
// overlap.
TEST_F(HXGridViewTest, LayoutCentresTheHandlesOnTheFrame) {
  grid->layoutIfNeeded();
  EXPECT_EQ(grid->topLeftCornerView()->frame(), CGRectMake(35, 35, 30, 30));
  EXPECT_EQ(grid->bottomRightCornerView()->frame(), CGRectMake(235, 235, 30, 30));
  EXPECT_EQ(grid->topEdgeView()->frame(), CGRectMake(65, 35, 170, 30));
  EXPECT_EQ(grid->leftEdgeView()->frame(), CGRectMake(35, 65, 30, 170));
  EXPECT_EQ(grid->bottomEdgeView()->frame(), CGRectMake(65, 235, 170, 30));
  EXPECT_EQ(grid->rightEdgeView()->frame(), CGRectMake(235, 65, 30, 170));
  EXPECT_EQ(grid->gridLayer()->frame(), grid->bounds());
}

// Holds the getter as a member pointer, so one table can cover different handles on the same grid.
TEST_F(HXGridViewTest, DragsFollowEachHandleWithinTheMaxRectAndTheMinimum) {
  struct Case {
    uint64_t ratio;
    bool horizontal;
    std::shared_ptr<HXResizeControl> (HXGridView::*handle)() const;
    double tx, ty;
    std::string expected;
  };
  // Free drags move just the dragged sides: left by -100 would reach -50, stops at 20, and the
  // width becomes 250 - 20 = 230. With 1:1, a corner drag to 230 x 210 gives a square of 210 in
  // the horizontal form and 230 in the other. The opposite corner stays put: top-left by (20, -10)
  // asks for 180 x 210, takes 180 and starts at 250 - 180 = 70. The left edge keeps the bottom at
  // 250, while the bottom edge widens evenly about x = 150, giving 30 to 270.
  const Case cases[] = {
      {0, false, &HXGridView::leftEdgeView, -100, 0, "(20, 50, 230, 200)"},       // stops at the max rect
      {0, false, &HXGridView::topLeftCornerView, 150, 0, "(170, 50, 80, 200)"},  // held at the minimum width
      {0, false, &HXGridView::bottomRightCornerView, 30, 10, "(50, 50, 230, 210)"},
      {0, false, &HXGridView::topEdgeView, 0, -500, "(50, 20, 200, 230)"},
      {0, false, &HXGridView::rightEdgeView, 500, 0, "(50, 50, 305, 200)"},
      {2, true, &HXGridView::bottomRightCornerView, 30, 10, "(50, 50, 210, 210)"},  // the smaller frame
      {2, false, &HXGridView::bottomRightCornerView, 30, 10, "(50, 50, 230, 230)"}, // the larger
      {2, true, &HXGridView::topLeftCornerView, 150, 150, "(50, 50, 200, 200)"},    // under 80 x 80: refused
      {2, true, &HXGridView::leftEdgeView, -100, 0, "(20, 20, 230, 230)"},
      {2, true, &HXGridView::topLeftCornerView, 20, -10, "(70, 70, 180, 180)"},
      {2, true, &HXGridView::bottomEdgeView, 0, 40, "(30, 50, 240, 240)"},
  };
  for (const auto& c : cases) {
    grid->setAspectRatioHorizontally(c.horizontal);
    // Stores the ratio without reshaping the frame, so the drag alone accounts for the result.
    grid->setAspectRatioWithoutDelegate(c.ratio);
    EXPECT_EQ(dragged((grid.get()->*c.handle)(), c.tx, c.ty), c.expected)
        << "ratio " << c.ratio << " by " << c.tx << "," << c.ty;
  }
}

TEST_F(HXGridViewTest, ADragTellsTheDelegateAndMarksTheGridDragging) {
  auto handle = grid->rightEdgeView();
  grid->hx_resizeConrolDidBeginResizing(*handle);
  EXPECT_TRUE(grid->isDragging());
  EXPECT_EQ(grid->initialRect(), CGRectMake(50, 50, 200, 200));
  handle->TEST_setTranslation(CGPointMake(20, 0));
  grid->hx_resizeConrolDidResizing(*handle);
  // The frame has already changed here, but a resize call leaves the mask at the rectangle it had
  // before the drag.
  EXPECT_EQ(grid->gridMaskLayer()->maskRect(), CGRectMake(50, 50, 200, 200));  // the mask waits
  grid->hx_resizeConrolDidEndResizing(*handle);
  EXPECT_FALSE(grid->isDragging());
  EXPECT_EQ(events->log, (std::vector<std::string>{"begin", "resizing", "end"}));
}

// Index 3 is 3 x 2 in the horizontal form and 2 x 3 in the other. A quarter turn either way (90,
// -270) swaps the sides again, a half turn does not. "Original" scales one side to 1: 300 x 200
// gives 1 x 0.667 or 1.5 x 1, the same proportion. Index 9 lies past the built-in ratios and gives
// zero.
TEST_F(HXGridViewTest, RatioSizesFollowTheIndexAndTheOrientation) {
  struct Case {
    uint64_t index;
    bool horizontal;
    int64_t angle;
    CGSize size;
  };
  grid->setControlSize(CGSizeMake(300, 200));
  const Case cases[] = {
      {0, true, 0, CGSizeZero},          {1, true, 0, CGSizeMake(1, 200.0 / 300)},
      {1, false, 0, CGSizeMake(1.5, 1)}, {3, true, 0, CGSizeMake(3, 2)},
      {3, false, 0, CGSizeMake(2, 3)},   {3, true, 90, CGSizeMake(2, 3)},
      {3, false, -270, CGSizeMake(3, 2)}, {8, true, 180, CGSizeMake(16, 10)},
      {9, true, 0, CGSizeZero},
  };
  for (const auto& c : cases) {
    grid->setAspectRatioHorizontally(c.horizontal);
    grid->setAngle(c.angle);
    grid->setAspectRatioWithoutDelegate(c.index);
    EXPECT_EQ(grid->aspectRatioSize(), c.size) << c.index << " " << c.horizontal << " " << c.angle;
  }
  grid->setAngle(90);
  grid->setAspectRatioHorizontally(true);
  // Descriptions start at "Original", so entry 2 belongs to ratio index 3; index 0, the free
  // frame, has no entry.
  EXPECT_EQ(grid->aspectRatioDescs()[2], "3x2");  // the list ignores the angle
  grid->setAspectRatioHorizontally(false);
  EXPECT_EQ(grid->aspectRatioDescs(),
            (std::vector<std::string>{"Original", "1x1", "2x3", "3x4", "3x5", "9x15", "9x16", "10x16"}));
}

TEST_F(HXGridViewTest, ExtraRatiosReplaceTheBuiltInOnes) {
  // The sign of -4 is dropped. The first item swaps its sides with the orientation; the second,
  // created with false as its last argument, keeps 16:9 in both.
  grid->setExtraAspectRatioList({HXExtraAspectRatio::extraAspectRatioWithWidth(-4, 3),
                                 HXExtraAspectRatio::extraAspectRatioWithWidth(16, 9, std::string(":"), false)});
  grid->setAspectRatioHorizontally(false);
  EXPECT_EQ(grid->aspectRatioDescs(), (std::vector<std::string>{"4x3", "16:9"}));
  grid->setAspectRatioHorizontally(true);
  EXPECT_EQ(grid->aspectRatioDescs(), (std::vector<std::string>{"3x4", "16:9"}));
  // With an extra list in place the chosen number is offset by 100 and counts items from 1, so 1
  // is stored as 101 and means the first item.
  grid->setAspectRatio(1);
  EXPECT_EQ(grid->aspectRatio(), 101u);
  EXPECT_EQ(grid->aspectRatioSize(), CGSizeMake(3, 4));  // turns with the landscape form
  grid->setAspectRatioHorizontally(false);
  EXPECT_EQ(grid->aspectRatioSize(), CGSizeMake(4, 3));
  grid->setAspectRatioWithoutDelegate(102);
  EXPECT_EQ(grid->aspectRatioSize(), CGSizeMake(16, 9));
  grid->setAngle(-90);
  EXPECT_EQ(grid->aspectRatioSize(), CGSizeMake(9, 16));  // a fixed ratio turns with the picture

  grid->setExtraAspectRatioList({HXExtraAspectRatio::extraAspectRatioWithWidth(2, 1)});
  grid->setAspectRatioWithoutDelegate(0);
  // Drops what the earlier choice reported, so the check below sees just the out-of-range one.
  events->log.clear();
  const CGRect before = grid->gridRect();
  // The index is still stored as 102, but with a zero size there is nothing to apply: the frame
  // stays and the delegate is not told.
  grid->setAspectRatio(2);  // past the list's end
  EXPECT_EQ(grid->aspectRatio(), 102u);
  EXPECT_EQ(grid->aspectRatioSize(), CGSizeZero);
  EXPECT_EQ(grid->gridRect(), before);
  EXPECT_TRUE(events->log.empty());
}

TEST_F(HXGridViewTest, ChoosingARatioAppliesItAndTellsTheDelegateOnce) {
  grid->setGridRect(CGRectMake(50, 50, 200, 100));
  grid->setAspectRatio(1);  // "Original" with no control size: a free frame
  EXPECT_EQ(grid->aspectRatio(), 1u);
  EXPECT_EQ(grid->gridRect(), CGRectMake(50, 50, 200, 100));
  EXPECT_TRUE(events->log.empty());

  // The width of 200 is kept and the height grows from 100 to 200 about the centre (150, 100), so
  // the top moves from 50 to 0.
  grid->setAspectRatio(2);
  EXPECT_EQ(text(grid->gridRect()), "(50, 0, 200, 200)");  // centred on the old frame
  EXPECT_EQ(events->log, std::vector<std::string>{"ratio"});
  // Choosing the ratio already in force reports nothing.
  grid->setAspectRatio(2);
  EXPECT_EQ(events->log.size(), 1u);

  // When animated, the delegate hears of the ratio after the animation rather than within the
  // call.
  grid->setAspectRatio(4, true);
  EXPECT_EQ(events->log.size(), 1u);
  advance(0.25);
  EXPECT_EQ(events->log, (std::vector<std::string>{"ratio", "ratio"}));
}

TEST_F(HXGridViewTest, AFrameIsHeldToTheRatioAndTheMaxHeight) {
  grid->setControlMaxRect(CGRectMake(0, 0, 375, 200));
  grid->setAspectRatioWithoutDelegate(2);
  // The centre (160, 150) is kept throughout. Width 300 at 1:1 asks for a height of 300, the max
  // rect allows 200, so the frame shrinks to 200 x 200 at (60, 50).
  grid->setGridRect(CGRectMake(10, 100, 300, 100));
  EXPECT_EQ(text(grid->gridRect()), "(60, 50, 200, 200)");
  EXPECT_EQ(grid->gridMaskLayer()->maskRect(), grid->gridRect());
  // With the mask flag off the frame changes alone and the mask keeps the previous rectangle.
  grid->setGridRect(CGRectMake(0, 0, 100, 100), false);
  EXPECT_EQ(grid->gridMaskLayer()->maskRect(), CGRectMake(60, 50, 200, 200));
  grid->setGridRectAnimated(CGRectMake(0, 0, 100, 100), true);
  EXPECT_NE(grid->gridLayer()->animationForKey(kHXGridLayerAnimationKey), nullptr);
}

class HXGridViewTouchTest : public HXGridViewTest {
 protected:
  // A control under the grid that counts taps reaching it.
  std::shared_ptr<UIControl> below = std::make_shared<UIControl>(CGRectMake(0, 0, 375, 640));
  int taps = 0;
  void SetUp() override {
    // The base set-up has to run first, since the control is inserted below a grid already in the
    // window.
    HXGridViewTest::SetUp();
    below->addTarget(nullptr, [this](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    window()->insertSubviewBelow(below, grid);
    // Gives the handles their frames, without which a touch at a corner would find none.
    grid->layoutIfNeeded();
  }
  // Flags come in subview order, with the top-left corner first and the right edge last.
  std::vector<bool> interactive() {
    std::vector<bool> flags;
    for (const auto& v : grid->subviews()) flags.push_back(v->isUserInteractionEnabled());
    return flags;
  }
};

TEST_F(HXGridViewTouchTest, ATouchInsideTheFrameOnNoHandleGoesToTheViewBelow) {
  EXPECT_EQ(grid->hitTest(CGPointMake(150, 150)), nullptr);
  Device::current().touchscreen().tap({150, 150});
  runUntilIdle();
  EXPECT_EQ(taps, 1);
  Device::current().touchscreen().tap({50, 50});  // the top-left handle takes it
  runUntilIdle();
  EXPECT_EQ(taps, 1);
}

TEST_F(HXGridViewTouchTest, TouchingOneHandleDisablesTheOthersUntilTheDragEnds) {
  auto& screen = Device::current().touchscreen();
  // The touch alone, before any movement, already switches off the other seven handles, so a
  // second finger cannot start another drag.
  screen.send({{1, TouchSample::Began, 50, 50}});
  EXPECT_EQ(interactive(), (std::vector<bool>{true, false, false, false, false, false, false, false}));
  screen.send({{1, TouchSample::Moved, 70, 50}});
  screen.send({{1, TouchSample::Moved, 80, 60}});
  EXPECT_TRUE(grid->isDragging());
  EXPECT_EQ(interactive()[1], false);
  screen.send({{1, TouchSample::Ended, 80, 60}});
  runUntilIdle();
  EXPECT_FALSE(grid->isDragging());
  EXPECT_EQ(interactive(), std::vector<bool>(8, true));
  // The pan began 20 points in (start point 20, 0); the move then reports (30, 10) + (20, 0).
  EXPECT_EQ(grid->gridRect(), CGRectMake(100, 60, 150, 190));
  EXPECT_EQ(events->log, (std::vector<std::string>{"begin", "resizing", "end"}));
}

TEST_F(HXGridViewTouchTest, AGridWithoutItsMaskLetsEveryTouchThrough) {
  // Switching the mask off also switches off the grid's user interaction, so even a tap on the
  // top-left handle at (50, 50) reaches the control below.
  grid->setShowMaskLayer(false);
  EXPECT_FALSE(grid->isUserInteractionEnabled());
  advance(0.25);
  EXPECT_EQ(grid->gridMaskLayer()->maskRect(), CGRectZero);
  Device::current().touchscreen().tap({50, 50});
  runUntilIdle();
  EXPECT_EQ(taps, 1);
}

TEST_F(HXGridViewTest, AGridOverAPictureMatchesItsReference) {
  std::vector<uint8_t> rgba;
  // Each pixel's colour encodes its position: (100, 100) is red 100, green 80 + 25 = 105, blue
  // 155. A shifted picture would therefore show up in the checks.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(80 + y / 4), uint8_t(255 - x), 255});
  auto stage = std::make_shared<UIView>(CGRectMake(0, 0, 240, 320));
  auto picture = UIImageView::initWithImage(UIImage::imageWithCGImage(CGImage::withPixels(240, 320, rgba)));
  picture->setFrame(stage->bounds());
  stage->addSubview(picture);
  auto over = HXGridView::initWithFrame(stage->bounds());
  over->setGridRect(CGRectMake(30, 60, 180, 150));
  stage->addSubview(over);
  // Lets the mask's animation run before the picture is taken.
  advance(0.25);
  // Rendered at scale 2, so point coordinates are doubled to address pixels. The dimmed sample at
  // (100, 300) is (100, 155, 155) in the picture, halved to (50, 77.5, 77.5).
  auto shot = UIViewRenderer::renderView(*stage, 2);
  // Inside the frame the picture shows as it is; outside it is dimmed by half.
  const auto inside = shot->pixelAt(2 * 100, 2 * 100), dimmed = shot->pixelAt(2 * 100, 2 * 300);
  const std::array<double, 3> shown{100, 105, 155}, half{50, 77.5, 77.5};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(inside[c], shown[c], 1.5) << c;
    EXPECT_NEAR(dimmed[c], half[c], 1.5) << c;
  }
  // The first thirds cross at x = 30 + 180 / 3 = 90 and y = 60 + 150 / 3 = 110.
  EXPECT_EQ(shot->pixelAt(2 * 90, 2 * 110)[0], 255);  // the first third line, white
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/crop-grid.png", 8), 0.002);
}
}  // namespace
