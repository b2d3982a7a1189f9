/*
 * Shows drop menus in a simulated window and checks their geometry, selection, closing, settings
 * and rendering. The layout cases build a menu with menuOf and show it unanimated, so frames can
 * be read straight away; the tap cases use the static WCDropMenu calls and advance the clock by
 * 0.25 seconds for the menu to finish opening or closing. Expected heights come from the measured
 * row height t: each visible row takes t plus 3 points, and the menu adds 20. The static calls
 * keep a menu and settings between tests, so TearDown dismisses and resets them.
 */
#include "editor/photo/bars/WCDropMenu.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/WCDropItem.h"
#include "platform/device/Device.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
std::shared_ptr<WCDropItem> row(const std::string& title, std::vector<std::string>* taps = nullptr) {
  auto item = WCDropItem::init();
  item->setTitle(title);
  // The vector is captured as a raw pointer, so it must outlive every tap on the item. Without one
  // the item gets no handler at all.
  if (taps) item->setTapHandler([taps, title](const std::shared_ptr<WCDropItemProtocol>&) { taps->push_back(title); });
  return item;
}

// Titles count from 0, so the second row reports itself as "Row 1".
WCDropMenu::Items rows(int n, std::vector<std::string>* taps = nullptr) {
  WCDropMenu::Items out;
  for (int i = 0; i < n; ++i) out.push_back(row("Row " + std::to_string(i), taps));
  return out;
}

// Measured from the item's own view, so the expectations follow the label's height and not a fixed
// number.
double rowHeight(const WCDropMainMenu::Item& item) { return item->displayView()->frame().size.height; }

// An orange square icon.
std::shared_ptr<UIImage> icon() {
  std::vector<uint8_t> px;
  // Four bytes a pixel, so 20 x 20 pixels make 1600 bytes.
  for (int i = 0; i < 20 * 20; ++i) px.insert(px.end(), {255, 150, 0, 255});
  return UIImage::imageWithCGImage(CGImage::withPixels(20, 20, std::move(px)));
}

class WCDropMenuTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    window();
  }
  void TearDown() override {
    // The static settings outlive a test: the settings case leaves auto-dismiss off and the
    // background blue, which would change the menus of later cases.
    WCDropMenu::dismissWithAnimated(false);
    WCDropMenu::TEST_reset();
    UIKitFixture::TearDown();
  }
  // With maxRows 0 the menu shows all its rows, as the two- and three-row cases expect; with 4 it
  // is four rows high and the others scroll.
  std::shared_ptr<WCDropMainMenu> menuOf(const WCDropMenu::Items& items, uint64_t maxRows = 0) {
    window();  // the key window the menu shows in
    auto menu = WCDropMainMenu::init();
    menu->setDisplayMaxNum(maxRows);
    for (const auto& item : items) menu->addItem(item);
    return menu;
  }
  // Delivers the tap but leaves the closing animation to the caller, which advances the clock
  // before checking that the menu is gone.
  static void tapAt(double x, double y) {
    Device::current().touchscreen().tap({x, y});
    runUntilIdle();
  }
  // Where a point of the menu is in the window.
  static CGPoint inWindow(const WCDropMainMenu& menu, CGPoint p) { return menu.convertPoint(p, nullptr); }
};
}  // namespace

TEST_F(WCDropMenuTest, ThreeRowsBelowAButton) {
  auto button = addView(CGRectMake(150, 200, 90, 40));
  auto items = rows(3);
  auto menu = menuOf(items);
  menu->showInView(button, false);
  const double t = rowHeight(items[0]);
  EXPECT_GT(t, 16);
  // The button spans x 150 to 240, so its centre is 195 and a menu 100 wide starts at 145. Its top
  // is the button's bottom edge, 200 + 40.
  EXPECT_EQ(menu->frame(), CGRectMake(145, 240, 100, 3 * t + 3 * 3 + 10 + 10));  // centred under the button
  EXPECT_EQ(menu->arrowPoint(), CGPointMake(50, 0));
  EXPECT_EQ(inWindow(*menu, menu->arrowPoint()), CGPointMake(195, 240));  // the button's bottom centre
  // The container is 10 points shorter than the menu. Inside it the top 10 points belong to the
  // arrow and the list fills the rest.
  EXPECT_EQ(menu->containView()->frame(), CGRectMake(0, 0, 100, 3 * t + 9 + 10));
  EXPECT_EQ(menu->MyCollectView()->frame(), CGRectMake(0, 10, 100, 3 * t + 9));
  EXPECT_EQ(menu->bigView()->frame(), window()->bounds());
  EXPECT_TRUE(menu->clipsToBounds());

  // The mask's arrow: from the tip down to a base 20 wide at y = 10.
  auto mask = std::dynamic_pointer_cast<CAShapeLayer>(menu->containView()->layer()->mask());
  ASSERT_TRUE(mask);
  const auto& elements = mask->path().elements;
  // The checks below count back from the end, so a shorter path has to stop the test here.
  ASSERT_GE(elements.size(), 4u);
  // The outline leaves the tip by the left corner of the arrow's base and comes back by the right
  // one: 50 - 10 and 50 + 10.
  EXPECT_EQ(elements.front().points[0], CGPointMake(50, 0));
  EXPECT_EQ(elements[1].points[0], CGPointMake(40, 10));
  EXPECT_EQ(elements[elements.size() - 2].points[0], CGPointMake(60, 10));
  EXPECT_EQ(elements.back().points[0], CGPointMake(50, 0));
}

TEST_F(WCDropMenuTest, EdgesClampTheMenuAndTheArrowAndDirectionZeroOpensAbove) {
  auto items = rows(2);
  auto menu = menuOf(items);
  menu->showFromPoint({5, 300}, false);
  // Centring on x 5 would start the menu at -45, so it is held 10 points from the window's edge.
  // The arrow would then be at 5 - 10 = -5 and is held 20 points from the menu's side.
  EXPECT_EQ(menu->frame().origin, CGPointMake(10, 300));
  EXPECT_EQ(menu->arrowPoint().x, 20);

  menu->showFromPoint({388, 300}, false);
  // The same on the right: 388 - 50 = 338 is pulled back to 280 in a window 390 wide, and the
  // arrow stops at 100 - 20 instead of 108.
  EXPECT_EQ(menu->frame().origin.x, 390 - 10 - 100);
  EXPECT_EQ(menu->arrowPoint().x, 80);

  auto button = addView(CGRectMake(100, 600, 60, 30));
  menu->setDirection(0);
  menu->showInView(button, false);
  const double h = 2 * rowHeight(items[0]) + 6 + 20;
  // The menu now ends where the button begins, at y 600, so its origin depends on its height.
  EXPECT_EQ(menu->frame(), CGRectMake(80, 600 - h, 100, h));
  EXPECT_EQ(inWindow(*menu, menu->arrowPoint()), CGPointMake(130, 600));  // the button's top centre
  // The layout is mirrored: the spare 10 points are above the container, the list starts at the
  // container's top, and the arrow takes the container's last 10 points.
  EXPECT_EQ(menu->containView()->frame(), CGRectMake(0, 10, 100, h - 10));
  EXPECT_EQ(menu->MyCollectView()->frame(), CGRectMake(0, 0, 100, h - 20));
  EXPECT_EQ(window()->subviews().size(), 2u);  // shown again: one cover, the button
}

TEST_F(WCDropMenuTest, SixRowsOfWhichFourShowScroll) {
  auto items = rows(6);
  auto menu = menuOf(items, 4);
  menu->showFromPoint({200, 100}, false);
  const double t = rowHeight(items[0]);
  EXPECT_EQ(menu->frame().size.height, 4 * (t + 3) + 20);
  auto list = menu->MyCollectView();
  EXPECT_EQ(list->bounds().size.height, 4 * t + 12);
  // The content counts only the five gaps between six rows, while the visible height has a gap
  // after each of its four rows.
  EXPECT_EQ(list->contentSize().height, 6 * t + 5 * 3);
  EXPECT_GT(list->contentSize().height, list->bounds().size.height);
}

TEST_F(WCDropMenuTest, OnlyTheFirstMarkedRowStaysSelectedAndIsScrolledToTheTop) {
  auto items = rows(6);
  items[1]->setSelected(true);
  items[4]->setSelected(true);
  auto menu = menuOf(items, 4);
  menu->showFromPoint({200, 100}, false);
  // Showing the menu settles the marks: row 1 comes first and keeps its mark, row 4 loses it.
  EXPECT_TRUE(items[1]->isSelected());
  EXPECT_FALSE(items[4]->isSelected());
  auto list = menu->MyCollectView();
  EXPECT_EQ(list->contentOffset().y, list->frameForItemAtIndexPath({0, 1}).origin.y);
  // Row 1 can reach the top because the content is taller than the list by 2t + 3, more than the t
  // + 3 scrolled here.
  EXPECT_EQ(list->contentOffset().y, rowHeight(items[0]) + 3);
}

TEST_F(WCDropMenuTest, ATapBetweenRowsKeepsTheMenuATapOutsideClosesIt) {
  std::vector<std::string> taps;
  auto button = addView(CGRectMake(150, 200, 90, 40));
  WCDropMenu::showInView(button, rows(3, &taps));
  advance(0.25);
  // The cover is the view added to the window last, after the button, and the menu is its first
  // subview.
  auto cover = window()->subviews().back();
  auto menu = std::dynamic_pointer_cast<WCDropMainMenu>(cover->subviews().at(0));
  ASSERT_TRUE(menu);
  const double t = rowHeight(menu->items()[0]);
  // From the menu's top at 240, 10 points of arrow and one row lead to the gap; 1.5 is the middle
  // of its 3 points.
  tapAt(195, 240 + 10 + t + 1.5);  // in the line spacing under the first row
  advance(0.25);
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(menu->superview(), cover);
  EXPECT_EQ(cover->superview(), window());

  // The menu covers x 145 to 245, so this tap lands on the cover, which closes the menu.
  tapAt(50, 700);
  advance(0.25);
  EXPECT_TRUE(taps.empty());
  EXPECT_FALSE(menu->superview());
  EXPECT_FALSE(cover->superview());
  EXPECT_TRUE(WCDropMenu::isOnShow());  // held until the next show or dismiss
  WCDropMenu::dismiss();
  EXPECT_FALSE(WCDropMenu::isOnShow());
}

TEST_F(WCDropMenuTest, ChoosingARowCallsItsHandlerMarksItAndCloses) {
  std::vector<std::string> taps;
  auto items = rows(3, &taps);
  items[0]->setSelected(true);
  WCDropMenu::showFromPoint({200, 300}, items);
  advance(0.25);
  auto cover = window()->subviews().back();
  auto menu = std::dynamic_pointer_cast<WCDropMainMenu>(cover->subviews().at(0));
  const double t = rowHeight(items[0]);
  // Past the arrow, the first row and its gap, then half a row down into the second.
  tapAt(200, 300 + 10 + t + 3 + t / 2);  // the second row
  EXPECT_EQ(taps, std::vector<std::string>{"Row 1"});
  EXPECT_FALSE(items[0]->isSelected());
  EXPECT_TRUE(items[1]->isSelected());
  // The frame takes its final value as soon as the animation starts, but the menu stays in its
  // cover until the animation ends.
  EXPECT_EQ(menu->frame().size.height, 0);  // shrinking to its top edge
  EXPECT_EQ(menu->frame().origin.y, 300);
  EXPECT_EQ(menu->superview(), cover);
  advance(0.25);
  EXPECT_FALSE(cover->superview());
  EXPECT_TRUE(WCDropMenu::isOnShow());

  WCDropMenu::showFromPoint({200, 300}, rows(1));  // the next show forgets it
  EXPECT_TRUE(WCDropMenu::isOnShow());
  // No button was added here, so the single subview is the new cover and the old one is gone.
  EXPECT_EQ(window()->subviews().size(), 1u);
}

TEST_F(WCDropMenuTest, TheMenuGrowsAndShrinksFromItsArrowSide) {
  auto items = rows(2);
  for (uint64_t direction : {2u, 0u}) {
    // Each direction gets a new menu, while the items are used again.
    auto menu = menuOf(items);
    menu->setDirection(direction);
    menu->showFromPoint({200, 400}, true);
    const CGRect final = menu->frame();
    // The frame already holds the final size; the presentation shows what is on screen, which
    // starts at height 0.
    EXPECT_EQ(menu->presentation().bounds.size.height, 0) << direction;
    // With direction 0 the arrow is at the bottom, so the menu grows upwards from its lower edge;
    // with 2 it grows down from its top.
    EXPECT_EQ(menu->presentation().center.y, direction == 0 ? CGRectGetMaxY(final) : final.origin.y) << direction;
    advance(0.25);
    EXPECT_EQ(menu->presentation().bounds.size.height, final.size.height);
    menu->dismiss();
    EXPECT_EQ(menu->frame(), CGRectMake(final.origin.x, direction == 0 ? CGRectGetMaxY(final) : final.origin.y, 100, 0));
    advance(0.25);
    EXPECT_FALSE(menu->superview());
    // The menu lets go of its cover only once the closing animation has finished.
    EXPECT_FALSE(menu->bigView());
  }
}

TEST_F(WCDropMenuTest, SettingsApplyToLaterMenusAndTheAllBitsDirectionIsTwo) {
  auto menu = WCDropMainMenu::init();
  EXPECT_EQ(menu->direction(), 2u);
  EXPECT_EQ(menu->displayMaxNum(), 4u);
  EXPECT_TRUE(menu->isAutoDismiss());
  EXPECT_EQ(menu->containerViewbackgroundColor(), UIColor::blackColor());
  menu->setDirection(0);
  menu->setDirection(UINT64_MAX);
  EXPECT_EQ(menu->direction(), 2u);
  menu->addItem(nullptr);
  EXPECT_TRUE(menu->items().empty());

  WCDropMenu::showFromPoint({100, 100}, rows(1));
  auto shown = std::dynamic_pointer_cast<WCDropMainMenu>(window()->subviews().back()->subviews().at(0));
  WCDropMenu::setDirection(0);
  EXPECT_EQ(shown->direction(), 2u);  // from the next showing on
  WCDropMenu::setBackgroundColor(UIColor::blueColor());
  EXPECT_EQ(shown->containView()->backgroundColor(), UIColor::blueColor());  // at once
  WCDropMenu::setAutoDismiss(false);
  EXPECT_FALSE(shown->isAutoDismiss());
  auto later = WCDropMenu::WCDropMainMenuWithItems(rows(2));
  EXPECT_EQ(later->direction(), 0u);
  // Menus made through the static call get 0 here, unlike the 4 of a menu made with init.
  EXPECT_EQ(later->displayMaxNum(), 0u);
  EXPECT_FALSE(later->isAutoDismiss());
  EXPECT_EQ(later->containerViewbackgroundColor(), UIColor::blueColor());
  EXPECT_EQ(later->items().size(), 2u);
  WCDropMenu::setDirection(UINT64_MAX);
  EXPECT_EQ(WCDropMenu::WCDropMainMenuWithItems({})->direction(), 2u);
}

TEST_F(WCDropMenuTest, RowsLayOutTheirIconAndTitleAndFollowTheSelection) {
  auto plain = row("Copy");
  auto view = plain->displayView();
  EXPECT_EQ(view, plain->displayView());  // built once
  const auto label = plain->textLabel();
  EXPECT_EQ(label->frame().origin.x, 8);
  // The label has 8 points above and below it.
  EXPECT_EQ(view->frame().size.height, label->frame().size.height + 16);
  // A row is 100 wide with 8 points at either side, which leaves 84 for the title.
  EXPECT_LE(label->frame().size.width, 84);

  auto withIcon = row("Paste");
  withIcon->setImage(icon(), 0);
  withIcon->setTitleColor(UIColor::redColor(), 1);
  auto selectedIcon = icon();
  withIcon->setImage(selectedIcon, 1);
  withIcon->displayView();
  // The icon keeps its 20 x 20 size and is centred vertically. The title follows at 8 + 20 + 8 =
  // 36.
  EXPECT_EQ(withIcon->imageView()->frame(), CGRectMake(8, (withIcon->displayView()->frame().size.height - 20) / 2, 20, 20));
  EXPECT_EQ(withIcon->textLabel()->frame().origin.x, 36);
  // State 1 holds the selected look. The row's view exists by now, so selecting has to update its
  // icon and title in place.
  withIcon->setSelected(true);
  EXPECT_EQ(withIcon->imageView()->image(), selectedIcon);
  EXPECT_EQ(withIcon->textLabel()->attributedText()->runs().at(0).attributes.foregroundColor, UIColor::redColor().CGColor());
  withIcon->setTitleColor(std::nullopt, 1);
  // A cleared colour reads back as empty; state 0 does not stand in for it.
  EXPECT_FALSE(withIcon->colorForState(1));
}

// Both bubbles, rendered: dark rows in a black bubble whose arrow points at the anchor.
TEST_F(WCDropMenuTest, BothBubblesRenderAsTheReferences) {
  struct Case {
    uint64_t direction;
    const char* reference;
  };
  for (const auto& c : {Case{2, "testdata/drop-menu-below.png"}, Case{0, "testdata/drop-menu-above.png"}}) {
    auto button = addView(CGRectMake(120, 380, 100, 40));
    button->setBackgroundColor(UIColor::lightGrayColor());
    auto withIcon = row("Icon"), marked = row("Marked");
    withIcon->setImage(icon(), 0);
    marked->setTitleColor(UIColor::colorWithRed(1, 0.6, 0, 1), 1);
    marked->setSelected(true);
    auto menu = menuOf({row("Plain"), withIcon, marked});
    menu->setDirection(c.direction);
    menu->showInView(button, false);
    runUntilIdle();
    const CGRect f = menu->frame();
    // The shot has a margin of 10 points around the menu at scale 1, so a menu point p is pixel p
    // + 10.
    auto shot = UIViewRenderer::renderView(*window(), CGRectMake(f.origin.x - 10, f.origin.y - 10, f.size.width + 20,
                                                                 f.size.height + 20), 1);
    // Less than 0.2 percent of the picture may differ from the reference.
    EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, c.reference, 8), 0.002) << c.reference;
    // The arrow's middle is dark, beside it the white window; the body is dark edge to edge.
    const int tipX = int(inWindow(*menu, menu->arrowPoint()).x - f.origin.x) + 10;
    // Five points from the tip, halfway along the arrow, it reaches 5 points to either side of its
    // middle, so 9 points away is already outside it.
    const int arrowMid = c.direction == 2 ? 10 + 5 : 10 + int(f.size.height) - 5;
    EXPECT_LT(shot->pixelAt(tipX, arrowMid)[0], 40) << c.reference;
    EXPECT_EQ(shot->pixelAt(tipX - 9, arrowMid)[0], 255) << c.reference;
    const int bodyY = 10 + int(f.size.height) / 2;
    // Pixel 11 is just inside the body's left edge and 108 just inside its right one, while 5 lies
    // in the margin.
    EXPECT_LT(shot->pixelAt(11, bodyY)[0], 60) << c.reference;
    EXPECT_LT(shot->pixelAt(10 + 98, bodyY)[0], 60) << c.reference;
    EXPECT_EQ(shot->pixelAt(5, bodyY)[0], 255) << c.reference;
    // Both views go at once, so the next direction starts in an empty window.
    menu->dismissWithAnimated(false);
    button->removeFromSuperview();
  }
}
