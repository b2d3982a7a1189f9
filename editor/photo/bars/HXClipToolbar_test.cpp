/*
 * Checks the clip toolbar in a window: which controls it builds and where, how the reset and ratio
 * flags reach them, what a tap does, and how the icons look. Controls appear only on entering a
 * superview, so a test sets the data source, delegate and flags first and calls addSubview
 * afterwards. Crop-only mode depends on the option held by the shared picker manager, which the
 * fixture clears before and after each test. The icon tests need no window: they sample single
 * pixels, then compare a whole sheet with a stored picture.
 */
#include "editor/photo/bars/HXClipToolbar.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/HXClipToolbarDelegate.h"
#include "editor/photo/bars/HXEditToolbarDataSource.h"
#include "platform/device/Device.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISnapshotComparison.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
using Pixel = std::array<uint8_t, 4>;

// An empty optional stands for a question the source does not answer, which the toolbar takes as
// yes; only an explicit false removes a button.
struct Answers : HXEditToolbarDataSource {
  std::optional<bool> rotate, ratio;
  std::optional<bool> hx_clipToolbarCanRotate(HXClipToolbar&) override { return rotate; }
  std::optional<bool> hx_clipToolbarCanAspectRatio(HXClipToolbar&) override { return ratio; }
};

// Answers only cancel; the other taps find no method.
struct CancelOnly : HXClipToolbarDelegate {
  int cancels = 0;
  std::optional<Done> hx_clipToolbarDidCancel(HXClipToolbar&) override {
    ++cancels;
    return done;
  }
};

class HXClipToolbarTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The manager outlives a single test, so a crop size left in its option would keep reset
    // enabled in the next one.
    VNQMImageManager::manager()->setOption(nullptr);
  }
  void TearDown() override {
    VNQMImageManager::manager()->setOption(nullptr);
    UIKitFixture::TearDown();
  }
  // The bar comes back without a superview, so nothing is built yet. It holds the source weakly:
  // the caller must keep its own pointer until addSubview. The expected x positions are worked out
  // from the width of 375.
  std::shared_ptr<HXClipToolbar> toolbar(const std::shared_ptr<HXEditToolbarDataSource>& source = nullptr) {
    auto bar = std::make_shared<HXClipToolbar>(CGRectMake(0, 700, 375, 44));
    bar->setDataSource(source);
    return bar;
  }
  // Positions come in subview order, which is not left to right: OK, at 321, is second.
  static std::vector<double> buttonXs(const UIView& bar) {
    std::vector<double> xs;
    for (const auto& b : bar.subviews()) xs.push_back(b->frame().origin.x);
    return xs;
  }
  static void cropOption(int32_t w, int32_t h) {
    auto option = std::make_shared<ZPGalleryOption>();
    option->cropWidth = w;
    option->cropHeight = h;
    VNQMImageManager::manager()->setOption(option);
  }
};

TEST_F(HXClipToolbarTest, ControlsAreBuiltOnceWhenEnteringASuperviewFromTheDataSourcesAnswers) {
  struct Case {
    std::optional<bool> rotate, ratio;
    std::vector<double> xs;  // cancel, OK, reset, then rotate and ratio when offered
  };
  // Cancel fills 10 to 54 and OK starts at 375 - 10 - 44 = 321, which leaves 267 for the middle
  // buttons and equal gaps. Three 44-wide buttons give gaps of (267 - 132) / 4 = 33.75, so reset
  // stands at 54 + 33.75 = 87.75. Two give (267 - 88) / 3 = 59.667 and so 113.667; one gives 111.5
  // and so 165.5.
  const Case cases[] = {
      {std::nullopt, std::nullopt, {10, 321, 87.75, 165.5, 243.25}},
      {false, false, {10, 321, 165.5}},
      {true, false, {10, 321, 113.667, 217.333}},
      {false, true, {10, 321, 113.667, 217.333}},
  };
  for (const auto& c : cases) {
    auto source = std::make_shared<Answers>();
    source->rotate = c.rotate, source->ratio = c.ratio;
    auto bar = toolbar(source);
    EXPECT_TRUE(bar->subviews().empty());
    window()->addSubview(bar);
    auto xs = buttonXs(*bar);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 0.001) << i;
    EXPECT_EQ(bar->clampButton() != nullptr, c.ratio.value_or(true));
    bar->removeFromSuperview();
    // Both answers become no before the bar enters the window again. In the first case a replaced
    // set would count 3 buttons and an added one 8, so a count of 5 shows that nothing was built
    // again.
    source->rotate = source->ratio = false;
    window()->addSubview(bar);
    EXPECT_EQ(buttonXs(*bar).size(), c.xs.size());  // not rebuilt
  }
  // Having no data source gives the same result as a source that leaves both questions unanswered.
  auto bare = toolbar();
  window()->addSubview(bare);
  EXPECT_EQ(buttonXs(*bare), (std::vector<double>{10, 321, 87.75, 165.5, 243.25}));
  EXPECT_EQ(bare->backgroundColor(), UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7));
}

TEST_F(HXClipToolbarTest, FlagsSetBeforehandAreAppliedWhenTheControlsAreBuilt) {
  auto bar = toolbar();
  // The buttons do not exist yet, so the flags have to be remembered until addSubview builds them.
  bar->setEnableReset(true);
  bar->setSelectAspectRatio(true);
  window()->addSubview(bar);
  EXPECT_TRUE(bar->resetButton()->isEnabled());
  EXPECT_TRUE(bar->clampButton()->isSelected());
  bar->setSelectAspectRatio(false);
  EXPECT_FALSE(bar->clampButton()->isSelected());
}

TEST_F(HXClipToolbarTest, CropOnlyModeKeepsResetEnabledAndIsTestedAfreshEachTime) {
  cropOption(300, 200);
  auto bar = toolbar();
  window()->addSubview(bar);
  EXPECT_TRUE(bar->resetButton()->isEnabled());  // enableReset is NO, the mode rules
  bar->setEnableReset(false);
  EXPECT_TRUE(bar->resetButton()->isEnabled());
  // In crop-only mode setEnableReset(false) ends up storing true, so the getter agrees with the
  // button.
  EXPECT_TRUE(bar->enableReset());

  // Pass 0 leaves the option with a height of 0 and pass 1 removes the option; neither counts as
  // crop-only mode. The bar is still the one built in that mode, so the setter has to test the
  // mode on each call.
  for (auto clear : {0, 1}) {
    if (clear)
      VNQMImageManager::manager()->setOption(nullptr);
    else
      cropOption(300, 0);  // a crop needs both sides
    bar->setEnableReset(false);
    EXPECT_FALSE(bar->resetButton()->isEnabled());
    EXPECT_FALSE(bar->enableReset());
    bar->setEnableReset(true);
    EXPECT_TRUE(bar->resetButton()->isEnabled());
  }
}

TEST_F(HXClipToolbarTest, ATapRemembersItsButtonAndTellsOnlyADelegateThatAnswers) {
  auto bar = toolbar();
  auto delegate = std::make_shared<CancelOnly>();
  bar->setDelegate(delegate);
  // A disabled button takes no taps, so reset must be enabled for its turn in the loop below.
  bar->setEnableReset(true);
  window()->addSubview(bar);
  auto& screen = Device::current().touchscreen();
  const auto& buttons = bar->subviews();
  // Cancel is left for the end, so the count must still be 0 after these four. The frames differ,
  // so a rectangle kept from an earlier tap would fail the comparison.
  for (size_t i : {4, 2, 3, 1}) {  // ratio, reset, rotate, OK: methods the delegate lacks
    auto [x, y] = screenPointOf(*buttons[i]);
    screen.tap({x, y});
    runUntilIdle();
    EXPECT_EQ(bar->clickViewRect(), buttons[i]->frame()) << i;
  }
  EXPECT_EQ(delegate->cancels, 0);
  auto [x, y] = screenPointOf(*buttons[0]);
  screen.tap({x, y});
  runUntilIdle();
  EXPECT_EQ(delegate->cancels, 1);
  EXPECT_EQ(bar->clickViewRect(), CGRectMake(10, 0, 44, 44));
}

// The icons: white, or the accent (26, 178, 10) when highlighted, at the screen's scale.
class HXClipToolbarIconsTest : public HXClipToolbarTest {
 protected:
  // Takes a position in points on the icon as it is seen and cuts it down to a whole pixel: at
  // scale 2, x = 13.5 reads pixel column 27.
  static Pixel at(const UIImage& image, double x, double y) {
    const double s = image.scale();
    return image.uprightCGImage()->pixelAt(int(x * s), int(y * s));
  }
  // Colours of partly transparent pixels come back from premultiplied storage, within 1.
  static bool close(const Pixel& a, const Pixel& b) {
    // For example, red 26 under alpha 141 is stored as 26 * 141 / 255, about 14, and comes back as
    // 14 * 255 / 141, about 25.
    for (int c = 0; c < 4; ++c)
      if (std::abs(int(a[c]) - int(b[c])) > 1) return false;
    return true;
  }
};

TEST_F(HXClipToolbarIconsTest, TheRatioIconHoldsItsSquareAndBands) {
  auto bar = toolbar();
  auto normal = bar->createClampImageWithHighlighted(false), lit = bar->createClampImageWithHighlighted(true);
  EXPECT_EQ(normal->size(), CGSizeMake(22, 16));
  EXPECT_DOUBLE_EQ(normal->scale(), UIScreen::mainScreen().scale());
  EXPECT_EQ(at(*normal, 6, 9), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(at(*normal, 10, 1), (Pixel{255, 255, 255, 141}));   // 0.553
  EXPECT_EQ(at(*normal, 20, 9), (Pixel{255, 255, 255, 141}));
  EXPECT_EQ(at(*normal, 16, 9), (Pixel{255, 255, 255, 197}));   // 0.773
  EXPECT_EQ(at(*normal, 13.5, 9)[3], 0);                         // the gap between square and band
  EXPECT_EQ(at(*normal, 10, 2.5)[3], 0);
  EXPECT_EQ(at(*lit, 6, 9), (Pixel{26, 178, 10, 255}));
  // The accent needs the tolerance here, while the white samples compare exactly: 255 under alpha
  // 141 is stored as 141 and divides back to 255.
  EXPECT_TRUE(close(at(*lit, 16, 9), Pixel{26, 178, 10, 197}));
  EXPECT_TRUE(close(at(*lit, 20, 1), Pixel{26, 178, 10, 141}));
}

TEST_F(HXClipToolbarIconsTest, TheResetIconIsMirroredAndTheRotateIconTurned) {
  auto bar = toolbar();
  auto reset = bar->createResetImageWithHighlighted(false);
  EXPECT_EQ(reset->imageOrientation(), UIImageOrientation::UpMirrored);
  EXPECT_EQ(reset->size(), CGSizeMake(22, 18));
  // The arrow drawn at the lower left shows at the lower right; the ring's hole at the left.
  EXPECT_EQ(at(*reset, 17, 11), (Pixel{255, 255, 255, 255}));
  // This point mirrors the one before it across the 22-point width (22 - 17 = 5), so an icon shown
  // unmirrored would swap the two results and fail both.
  EXPECT_EQ(at(*reset, 5, 11)[3], 0);
  EXPECT_EQ(at(*reset, 9, 1), (Pixel{255, 255, 255, 255}));   // the ring's top
  EXPECT_EQ(at(*reset, 9, 9)[3], 0);                           // its middle

  auto ccw = bar->createRotateCCWImageWithHighlighted(true), cw = bar->createRotateCWImageWithHighlighted(true);
  EXPECT_EQ(ccw->imageOrientation(), UIImageOrientation::Up);
  EXPECT_EQ(cw->imageOrientation(), UIImageOrientation::UpMirrored);
  EXPECT_EQ(cw->size(), CGSizeMake(18, 21));
  // Drawn with the square at the bottom left; turned and mirrored it stands at the top left.
  EXPECT_EQ(at(*ccw, 6, 15), (Pixel{26, 178, 10, 255}));
  EXPECT_EQ(at(*ccw, 6, 4)[3], 0);
  // A half turn of an 18 by 21 icon takes (6, 15) to (12, 6), and mirroring brings that to (6, 6).
  EXPECT_EQ(at(*cw, 6, 6), (Pixel{26, 178, 10, 255}));
  EXPECT_EQ(at(*cw, 2, 17)[3], 0);
}

TEST_F(HXClipToolbarIconsTest, AllIconsMatchTheirReferenceByPixels) {
  auto bar = toolbar();
  const double scale = UIScreen::mainScreen().scale();
  CGContext sheet(CGSizeMake(100, 60), scale);
  // The opaque ground gives the partly transparent pixels a fixed colour to blend with.
  sheet.fillRect(CGRectMake(0, 0, 100, 60), {34 / 255.0, 34 / 255.0, 34 / 255.0, 1});
  for (int lit = 0; lit < 2; ++lit) {
    const double y = 5 + 30 * lit;
    // A bare CGImage carries no orientation, so the upright one is drawn; otherwise the mirroring
    // would be lost.
    sheet.drawImage(*bar->createResetImageWithHighlighted(lit)->uprightCGImage(), CGRectMake(5, y, 22, 18));
    sheet.drawImage(*bar->createRotateCWImageWithHighlighted(lit)->uprightCGImage(), CGRectMake(40, y, 18, 21));
    sheet.drawImage(*bar->createClampImageWithHighlighted(lit)->uprightCGImage(), CGRectMake(70, y, 22, 16));
  }
  EXPECT_LT(UISnapshotDifferingShareFromReference(*sheet.makeImage(), "testdata/clip-toolbar-icons.png", 8), 0.002);
}
}  // namespace
