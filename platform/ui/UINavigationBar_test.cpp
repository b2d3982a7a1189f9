// The navigation bar's look (style, tints, title attributes, back indicator and item,
// appearances, translucency), bar button items styled by their container's class, the
// table's footer, attributed label text and the size callback of a turning phone.
#include "platform/ui/UINavigationBar.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextAttributes.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using RGBA = std::array<uint8_t, 4>;

// Adds nothing to its base: the appearance test needs a class of its own to match, so that only
// the type tells the two controllers apart.
class StyledNavigationController : public UINavigationController {};

// Records each size it is told about. The base call is kept, so logging adds to what the
// controller does with the callback and replaces none of it.
class SizeLoggingController : public UIViewController {
 public:
  std::vector<CGSize> sizes;
  void viewWillTransitionToSize(CGSize size) override {
    UIViewController::viewWillTransitionToSize(size);
    sizes.push_back(size);
  }
};

// Gives three rows for whatever section is asked, so a row height of 70 makes the rows 210 points
// high.
class ThreeRows : public UITableViewDataSource {
 public:
  int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 3; }
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
    return t.dequeueReusableCellWithIdentifier("row", p);
  }
};

class UINavigationBarTest : public UIKitFixture {
 protected:
  // A navigation controller of `Nav` on screen with a root titled "Root" and a second page.
  template <class Nav = UINavigationController>
  std::shared_ptr<Nav> shown() {
    auto nav = std::make_shared<Nav>();
    auto root = std::make_shared<UIViewController>();
    root->setTitle("Root");
    // The push comes before the controller is the window's root, so it takes the path for a stack
    // that isn't on screen yet. Running until idle afterwards lets the first appearance finish.
    nav->pushViewController(root, false);
    window()->setRootViewController(nav);
    runUntilIdle();
    return nav;
  }
  void pushSecond(UINavigationController& nav) {
    // Even an unanimated push on screen ends in a posted task, which the idle run drains before
    // the test looks at the bar.
    nav.pushViewController(std::make_shared<UIViewController>(), false);
    runUntilIdle();
  }
  // Counts the pixels of `colour` (within 40 per channel) in the rectangle.
  static int ink(const CGImage& image, CGRect r, RGBA colour) {
    // The bounds are cut to whole pixels and the far edges are left out, so two rectangles sharing
    // an edge count no pixel twice. Alpha is ignored. For {255, 0, 0}, a pixel counts with red of
    // 215 or more and green and blue of at most 40.
    int n = 0;
    for (int y = int(r.origin.y); y < int(CGRectGetMaxY(r)); ++y)
      for (int x = int(r.origin.x); x < int(CGRectGetMaxX(r)); ++x) {
        auto px = image.pixelAt(x, y);
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(int(px[c]) - int(colour[c])) <= 40;
        n += near;
      }
    return n;
  }
};
}  // namespace

TEST_F(UINavigationBarTest, StyleTintsAndAppearanceSetTheBarsColours) {
  auto nav = shown();
  auto bar = nav->navigationBar();
  EXPECT_FALSE(bar->isTranslucent());  // opaque here unless asked
  bar->setBarStyle(UIBarStyle::Black);
  EXPECT_EQ(bar->backgroundColor(), UIColor::blackColor());
  EXPECT_EQ(bar->titleLabel()->textColor(), UIColor::whiteColor());
  // The Black style is still set here, so this shows that an explicit bar tint wins over the
  // style's colour.
  bar->setBarTintColor(UIColor::redColor());
  EXPECT_EQ(bar->backgroundColor(), UIColor::redColor());
  UINavigationBarAppearance appearance;
  appearance.backgroundColor = UIColor::blueColor();
  bar->setStandardAppearance(appearance);
  bar->setScrollEdgeAppearance(appearance);
  EXPECT_EQ(bar->backgroundColor(), UIColor::blueColor());  // the appearance wins over the tint
  EXPECT_EQ(bar->scrollEdgeAppearance(), appearance);

  bar->setTitleTextAttributes({UIColor::greenColor(), UIFont::systemFontOfSize(13)});
  EXPECT_EQ(bar->titleLabel()->textColor(), UIColor::greenColor());
  EXPECT_EQ(bar->titleLabel()->font(), UIFont::systemFontOfSize(13));
  appearance.titleTextAttributes.foregroundColor = UIColor::whiteColor();
  bar->setStandardAppearance(appearance);
  EXPECT_EQ(bar->titleLabel()->textColor(), UIColor::whiteColor());
  EXPECT_EQ(bar->titleLabel()->font(), UIFont::systemFontOfSize(13));  // the bar's own, where the appearance has none

  bar->setTintColor(UIColor::whiteColor());
  // The root has nothing beneath it, so a second page is needed to get a back button, and the tint
  // set before the push must reach it.
  pushSecond(*nav);
  ASSERT_TRUE(bar->backButton());
  EXPECT_EQ(bar->backButton()->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
  // The pushed page sets no right item, so a point near the right edge shows plain background. At
  // y = 5 it lies in the status area, which the bar also covers.
  auto shot = UIViewRenderer::renderScreen(1);
  EXPECT_EQ(shot->pixelAt(370, 5), (RGBA{0, 0, 255, 255}));  // the bar's background, status area included
}

TEST_F(UINavigationBarTest, TheBackButtonShowsTheIndicatorAndThePreviousBackItem) {
  auto nav = shown();
  auto bar = nav->navigationBar();
  pushSecond(*nav);
  // The previous title, "Root", is short enough to be used as it is, after the chevron character.
  EXPECT_EQ(bar->backButton()->currentTitle(), "\u2039 Root");
  nav->popViewControllerAnimated(false);
  runUntilIdle();

  // Two by two pixels of four bytes each make the 16 bytes, all 255: an opaque white square.
  auto chevron = UIImage::imageWithCGImage(CGImage::withPixels(2, 2, std::vector<uint8_t>(16, 255)));
  bar->setBackIndicatorImage(chevron);
  bar->setBackIndicatorTransitionMaskImage(chevron);
  // Set on the root, not on the page about to be pushed, because the bar reads the back item from
  // the controller beneath the top one.
  nav->topViewController()->navigationItem()->setBackBarButtonItem(
      UIBarButtonItem::initWithTitle("Albums", UIBarButtonItemStyle::Plain, nullptr, nullptr));
  pushSecond(*nav);
  // No chevron character comes before the title now, since the image takes its place.
  EXPECT_EQ(bar->backButton()->currentTitle(), "Albums");
  EXPECT_EQ(bar->backButton()->currentImage(), chevron);
  EXPECT_EQ(bar->backIndicatorTransitionMaskImage(), chevron);
}

TEST_F(UINavigationBarTest, ATranslucentBarHasTheContentUnderIt) {
  auto nav = shown();
  auto top = nav->topViewController();
  const double barBottom = CGRectGetMaxY(nav->navigationBar()->frame());
  EXPECT_EQ(top->view()->frame().origin.y, barBottom);
  nav->navigationBar()->setTranslucent(true);
  nav->view()->layoutIfNeeded();
  // With the bar translucent the content starts at 0 instead of the bar's bottom, and so fills the
  // whole view.
  EXPECT_EQ(top->view()->frame(), nav->view()->bounds());
}

TEST_F(UINavigationBarTest, ItemsInsideAContainerClassTakeItsTitleAttributes) {
  UIBarButtonItem::appearanceWhenContainedInInstancesOfClasses<StyledNavigationController>().setTitleTextAttributes(
      {UIColor::redColor(), UIFont::systemFontOfSize(15)}, UIControlStateNormal);
  // The attributes stay registered for both passes, so the plain controller's pass shows that they
  // don't leak to other classes.
  for (bool styled : {true, false}) {
    SCOPED_TRACE(styled);
    std::shared_ptr<UINavigationController> nav =
        styled ? std::shared_ptr<UINavigationController>(shown<StyledNavigationController>()) : shown();
    nav->topViewController()->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitle("Cancel", UIBarButtonItemStyle::Plain, nullptr, nullptr));
    // Setting an item only stores it in the navigation item. The bar shows it once it is updated.
    nav->updateNavigationBar();
    nav->view()->layoutIfNeeded();
    auto shot = UIViewRenderer::renderScreen(1);
    const CGRect barFrame = nav->navigationBar()->frame();
    // The bar's lowest 44 points, towards the right: the status area above is left out.
    const CGRect right = CGRectMake(250, CGRectGetMaxY(barFrame) - 44, 140, 44);
    // Compares two bools: the styled pass needs more than 10 red pixels, the plain one must have
    // no more than 10.
    EXPECT_EQ(ink(*shot, right, {255, 0, 0, 255}) > 10, styled);
  }
}

TEST_F(UINavigationBarTest, AnEmptyFooterEndsTheRowsAndTakesNoHeight) {
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 200, 400));
  auto rows = std::make_shared<ThreeRows>();
  table->setDataSource(rows);
  table->setRowHeight(70);
  window()->addSubview(table);
  table->reloadData();
  EXPECT_EQ(table->contentSize().height, 210);
  table->setTableFooterView(std::make_shared<UIView>());
  table->layoutIfNeeded();
  EXPECT_EQ(table->tableFooterView()->superview().get(), table.get());
  // A footer with no size gets the table's width and starts where the rows end, at 3 * 70 = 210.
  EXPECT_EQ(table->tableFooterView()->frame(), CGRectMake(0, 210, 200, 0));
  EXPECT_EQ(table->contentSize().height, 210);
  auto tall = std::make_shared<UIView>(CGRectMake(0, 0, 10, 30));
  table->setTableFooterView(tall);
  table->layoutIfNeeded();
  // The footer's own width of 10 gives way to the table's 200, while its height of 30 is kept and
  // added: 210 + 30 = 240.
  EXPECT_EQ(tall->frame(), CGRectMake(0, 210, 200, 30));
  EXPECT_EQ(table->contentSize().height, 240);
}

TEST_F(UINavigationBarTest, AttributedLabelsDrawEachRunInItsColour) {
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 300, 40));
  root->setBackgroundColor(UIColor::whiteColor());
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 40));
  NSAttributedString text("RRRR", NSTextAttributesMake(UIFont::boldSystemFontOfSize(20), UIColor::redColor()));
  text.appendAttributedString(NSAttributedString("BBBB", {std::nullopt, CGColor{0, 0, 1, 1}, std::nullopt}));
  label->setAttributedText(text);
  label->setFont(UIFont::boldSystemFontOfSize(20));  // the second run's font
  root->addSubview(label);
  EXPECT_EQ(label->text(), "RRRRBBBB");
  const CGSize size = label->sizeThatFits(CGSizeZero);
  // A range, not an exact width, as the result depends on the font's metrics.
  EXPECT_GT(size.width, 80);
  EXPECT_LT(size.width, 150);
  auto image = UIViewRenderer::renderView(*root, 1);
  // Both runs have four letters, so half the width falls about where the colour changes.
  const double middle = size.width / 2;
  EXPECT_GT(ink(*image, CGRectMake(0, 0, middle, 40), {255, 0, 0, 255}), 20);
  EXPECT_EQ(ink(*image, CGRectMake(middle, 0, 300 - middle, 40), {255, 0, 0, 255}), 0);
  EXPECT_GT(ink(*image, CGRectMake(middle, 0, 300 - middle, 40), {0, 0, 255, 255}), 20);
  // Plain text replaces the attributed text instead of living beside it.
  label->setText("plain");
  EXPECT_FALSE(label->attributedText());
}

TEST_F(UINavigationBarTest, TurningThePhoneTellsTheNewSizeDownTheTreeAndToThePresented) {
  auto root = std::make_shared<SizeLoggingController>();
  auto child = std::make_shared<SizeLoggingController>();
  root->addChildViewController(child);
  window()->setRootViewController(root);
  runUntilIdle();
  auto presented = std::make_shared<SizeLoggingController>();
  presented->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  root->presentViewController(presented, false);
  runUntilIdle();
  ASSERT_TRUE(Device::current().rotate(UIInterfaceOrientationLandscapeRight));
  // Comparing whole vectors also catches a size sent twice, or one sent before the turn.
  for (auto* vc : {root.get(), child.get(), presented.get()})
    EXPECT_EQ(vc->sizes, std::vector<CGSize>{CGSizeMake(844, 390)});
}
