/*
 * Drives a real edit toolbar in a test window with touches and clock steps, then checks its views
 * and the calls its delegate received. The fixture sets a recording delegate on each bar it shows,
 * and that delegate turns every call into a line of text, so one comparison covers which calls
 * came, their arguments and their order. Taking the log also empties it, so tests drain it after
 * their set-up steps and the next check sees the step under test alone. Taps leave the 0.25-second
 * menu slide to be run by advancing the clock, which must happen before a control inside a menu is
 * tapped.
 */
#include "editor/photo/bars/HXEditToolbar.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/photo/bars/HXBarsTesting.h"
#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXEditToolbarDelegate.h"
#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/bars/HXToolCollectionViewCell.h"
#include "editor/photo/bars/YRPickColorView.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/device/Device.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Records every call as short text; answers the undo question with `canRevoke`.
class Recorder : public HXEditToolbarDelegate {
 public:
  // One entry per delegate call, oldest first; the tests compare the whole vector, so an extra or
  // reordered call fails them.
  std::vector<std::string> calls;
  // Keeps each reported brush alive for inspection after the call. take() leaves this list alone,
  // so back() is the newest brush even when the log has been emptied.
  std::vector<std::shared_ptr<HXBrush>> brushes;
  // Read at the moment the toolbar asks, so a test has to set it before the tap that leads to the
  // question.
  bool canRevoke = true;
  // Returns the log and leaves an empty one behind, so each check starts where the last one ended.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  void hx_editToolbarMainDidSelectAtIndex(HXEditToolbar&, uint64_t i) override { calls.push_back("main " + std::to_string(i)); }
  void hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar&, uint64_t i) override { calls.push_back("revoke " + std::to_string(i)); }
  // Section comes first, then row: the second splash kind is logged as "splash 8:1".
  void hx_editToolbarSubDidSelectAtIndex(HXEditToolbar&, const NSIndexPath& p) override {
    calls.push_back("splash " + std::to_string(p.section) + ":" + std::to_string(p.row));
  }
  // The question is logged like a report, which lets the tests check whether it came before or
  // after the tap's own report.
  bool hx_editToolbarCanRevokeAtIndex(HXEditToolbar&, uint64_t i) override {
    calls.push_back("canRevoke " + std::to_string(i));
    return canRevoke;
  }
  // Colour parts are fractions, so they are scaled to 0 to 255 and rounded; plain truncation could
  // turn 235 / 255.0 * 255 into 234.
  void hx_editToolbarDrawColorDidChange(HXEditToolbar&, const UIColor& c) override {
    calls.push_back("color " + std::to_string(int(std::lround(c.red * 255))) + "," +
                    std::to_string(int(std::lround(c.green * 255))) + "," + std::to_string(int(std::lround(c.blue * 255))));
  }
  void hx_editToolbarDrawBrushDidChange(HXEditToolbar&, const std::shared_ptr<HXBrush>& brush) override {
    calls.push_back("brush " + brush->className());
    brushes.push_back(brush);
  }
  // %g prints at most six significant digits and drops trailing zeros, so 1.0f becomes "rate 1"
  // and 1.3f, slightly off once widened to double, still becomes "rate 1.3". Returning done marks
  // the optional call as implemented.
  std::optional<Done> hx_editToolbarRateDidChange(HXEditToolbar&, float rate) override {
    char text[32];
    std::snprintf(text, sizeof text, "rate %g", double(rate));
    calls.push_back(text);
    return done;
  }
};

// 1 + 2 + 4 + 8 + 16 + 128 = 159: six tools, which just fit the width without scrolling.
constexpr HXEditToolbarType kPhotoTools = 159;  // draw, sticker, text, splash, crop, filter
// 1 + 2 + 4 + 32 + 64 + 128 + 256 = 487: seven tools, one more than fits, so this bar scrolls.
constexpr HXEditToolbarType kVideoTools = 487;  // draw, sticker, text, audio, clip, filter, rate
// All nine bits, 2^9 - 1; needed where a test moves between the draw, splash and rate menus.
constexpr HXEditToolbarType kAllTools = 511;

class HXEditToolbarTest : public UIKitFixture {
 protected:
  // The delegate is set after the bar is built, so the log holds nothing from construction.
  // Running until idle afterwards lets layout finish before frames are read or touches sent.
  std::shared_ptr<HXEditToolbar> show(HXEditToolbarType type) {
    auto bar = HXEditToolbar::initWithType(type);
    bar->setDelegate(recorder);
    window()->addSubview(bar);
    runUntilIdle();
    return bar;
  }
  // Sends a touch at the view's place on screen instead of calling its action, so the view has to
  // be visible and reachable by hit testing. A control in a closed sub-menu can't be tapped this
  // way.
  static void tap(const UIView& view) {
    auto [x, y] = screenPointOf(view);
    Device::current().touchscreen().tap({x, y});
    runUntilIdle();
  }
  // The main-bar button of a tool, scrolled into view first.
  static std::shared_ptr<UIButton> toolButton(HXEditToolbar& bar, int64_t tag) {
    // A tool's item index is its place in the list of tags, not its bit number. The tag must
    // belong to the bar: for a missing one std::find gives the end, and the index would lie one
    // past the last item.
    auto strip = bar.edit_scrollMenu();
    const auto all = HXToolbarMainTags(bar);
    const auto at = std::find(all.begin(), all.end(), tag) - all.begin();
    // The jump isn't animated and layout is forced straight after it, because a cell exists just
    // for items in view. Cells are reused, so fetch the button again after scrolling instead of
    // keeping the pointer.
    strip->scrollToItemAtIndexPath({0, at}, UICollectionViewScrollPosition::CenteredHorizontally, false);
    strip->collectionView()->layoutIfNeeded();
    auto cell = std::static_pointer_cast<HXToolCollectionViewCell>(strip->cellForItemAtIndexPath({0, at}));
    return cell->hx_button();
  }
  void tapTool(HXEditToolbar& bar, int64_t tag) { tap(*toolButton(bar, tag)); }

  // The toolbar holds its delegate weakly, so this member is what keeps the recorder alive during
  // a test.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

// Position order differs from bit order: filter (128) stands before crop (16), and in the video
// bar audio, rate and clip follow it as 32, 256, 64.
TEST_F(HXEditToolbarTest, TheMaskGivesTheToolsInTheirPositionOrder) {
  struct Case {
    HXEditToolbarType mask;
    std::vector<int64_t> tags;
    bool draw, splash, rate;
  };
  // Besides the photo and video sets, the cases cover an empty mask and 29 = 1 + 4 + 8 + 16, a set
  // of fewer than six tools.
  const Case cases[] = {
      {0, {}, false, false, false},
      {29, {1, 4, 8, 16}, true, true, false},
      {kPhotoTools, {1, 2, 4, 8, 128, 16}, true, true, false},
      {kVideoTools, {1, 2, 4, 128, 32, 256, 64}, true, false, true},
  };
  const double width = window()->bounds().size.width;
  for (const auto& c : cases) {
    auto bar = show(c.mask);
    EXPECT_EQ(bar->items(), c.tags.size()) << c.mask;
    EXPECT_EQ(HXToolbarMainTags(*bar), c.tags) << c.mask;
    EXPECT_EQ(bar->edit_drawMenu() != nullptr, c.draw) << c.mask;
    EXPECT_EQ(bar->edit_splashMenu() != nullptr, c.splash) << c.mask;
    EXPECT_EQ(bar->edit_rateMenu() != nullptr, c.rate) << c.mask;
    // With no tool selected the answer is all bits set, which can't be confused with a tool's tag.
    EXPECT_EQ(bar->mainSelectAtIndex(), UINT64_MAX);
    if (c.tags.empty()) {
      EXPECT_EQ(bar->edit_scrollMenu(), nullptr);
      ASSERT_EQ(bar->edit_menu()->subviews().size(), 1u);  // the top line only
      EXPECT_EQ(bar->edit_menu()->subviews()[0]->frame(), CGRectMake(0, 0, width, 1));
    } else {
      // Up to six tools share the full width, so four get a quarter each. With seven, an item
      // stays at a sixth and the content is 7/6 of the width, which is what makes the bar scroll.
      const double itemWidth = width / double(std::min<size_t>(c.tags.size(), 6));
      EXPECT_DOUBLE_EQ(bar->edit_scrollMenu()->itemSize().width, itemWidth);
      EXPECT_DOUBLE_EQ(bar->edit_scrollMenu()->contentSize().width, itemWidth * double(c.tags.size())) << c.mask;
    }
    // Takes the bar out of the window so that bars from earlier cases don't pile up there.
    bar->removeFromSuperview();
  }
}

TEST_F(HXEditToolbarTest, ItSitsAtTheBottomAboveTheSafeAreaAndLetsTouchesThroughItsEmptySlot) {
  auto bar = show(kPhotoTools);
  const CGSize screen = window()->bounds().size;
  const double bottom = window()->safeAreaInsets().bottom;
  // 55 for the slot plus 44 for the main bar makes 99. The bottom inset is added to the main bar's
  // height and moves the whole toolbar up by the same amount, so the buttons stay clear of the
  // inset.
  EXPECT_EQ(bar->frame(), CGRectMake(0, screen.height - 99 - bottom, screen.width, 99 + bottom));
  EXPECT_EQ(bar->edit_menu()->frame(), CGRectMake(0, 55, screen.width, 44 + bottom));
  // y = 20 falls in the empty 55-point slot and finds no view; y = 70 below falls in the main bar.
  EXPECT_EQ(bar->hitTest(CGPointMake(100, 20)), nullptr);
  EXPECT_NE(bar->hitTest(CGPointMake(100, 70)), nullptr);
  // The hidden sub-menus lie behind the main bar.
  EXPECT_EQ(bar->subviews().back(), bar->edit_menu());
  // A closed menu rests at the main bar's own y, transparent and behind it, and rises from there
  // into the slot at y = 0.
  EXPECT_EQ(bar->edit_drawMenu()->frame().origin.y, 55);
  EXPECT_EQ(bar->edit_drawMenu()->alpha(), 0);
}

// Seven items of 65 points in a width of six leave 455 - 390 = 65 points of travel, so the strip
// can rest at 0 or 65.
TEST_F(HXEditToolbarTest, TheVideoToolsScrollAndSettleOnAWholeItem) {
  auto bar = show(kVideoTools);
  auto strip = bar->edit_scrollMenu();
  auto [x, y] = screenPointOf(*strip);
  // Released 40 points along, between the first and the second item (65 wide).
  Device::current().touchscreen().drag({{x, y}, {x - 20, y}, {x - 40, y}}, 0.5);
  // 40 / 65 is about 0.6, which rounds to item 1. The second of clock time lets the settling
  // movement end before the offset is read.
  advance(1);
  EXPECT_EQ(strip->contentOffset(), CGPointMake(65, 0));
  Device::current().touchscreen().drag({{x, y}, {x + 10, y}, {x + 25, y}}, 0.5);
  // From 65, a drag of 25 back leaves 40, again nearer to 65.
  advance(1);
  EXPECT_EQ(strip->contentOffset(), CGPointMake(65, 0)) << "25 back rounds to the same item";
  Device::current().touchscreen().drag({{x, y}, {x + 20, y}, {x + 40, y}}, 0.5);
  // From 65, a drag of 40 back leaves 25, about 0.4 of an item, which rounds down to 0.
  advance(1);
  EXPECT_EQ(strip->contentOffset(), CGPointMake(0, 0));
}

TEST_F(HXEditToolbarTest, DrawOpensAndClosesItsMenuAndAsksAboutUndoOnlyWhenOpening) {
  auto bar = show(kAllTools);
  recorder->canRevoke = false;
  tapTool(*bar, 1);
  // The question comes first, so the undo button is already up to date when the editor hears of
  // the tap.
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"canRevoke 1", "main 1"}));
  EXPECT_EQ(bar->selectMenu(), bar->edit_drawMenu());
  EXPECT_FALSE(bar->edit_drawMenu_revoke()->isEnabled());
  EXPECT_EQ(bar->mainSelectAtIndex(), 1u);
  EXPECT_TRUE(toolButton(*bar, 1)->isSelected());
  // Half of the 0.25-second slide. The presentation values are those on screen in mid-animation,
  // while the view's own frame and alpha already hold the end state; the wide tolerance leaves
  // room for easing.
  advance(0.125);
  const auto halfway = bar->edit_drawMenu()->presentation();
  EXPECT_NEAR(halfway.alpha, 0.5, 0.2);
  // The centre travels from 55 + 27.5 = 82.5 up to 27.5, so partway it must still lie below its
  // final place.
  EXPECT_GT(halfway.center.y, 55.0 / 2);
  advance(0.125);
  EXPECT_EQ(bar->edit_drawMenu()->presentation().alpha, 1);
  EXPECT_EQ(bar->edit_drawMenu()->frame(), CGRectMake(0, 0, window()->bounds().size.width, 55));

  // A second tap on the open tool closes its menu. It is still reported, but undo isn't asked
  // about, since the button is going away.
  tapTool(*bar, 1);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"main 1"}));
  EXPECT_EQ(bar->selectMenu(), nullptr);
  EXPECT_EQ(bar->mainSelectAtIndex(), UINT64_MAX);
  EXPECT_FALSE(toolButton(*bar, 1)->isSelected());
  advance(0.25);
  EXPECT_EQ(bar->edit_drawMenu()->frame().origin.y, 55);
  EXPECT_EQ(bar->edit_drawMenu()->presentation().alpha, 0);
}

TEST_F(HXEditToolbarTest, SplashTakesOverFromDrawAndOtherToolsOnlyReportTheirTag) {
  auto bar = show(kAllTools);
  tapTool(*bar, 1);
  recorder->take();
  // The tools without a sub-menu. Tapping one neither closes the draw menu nor takes over the
  // selection, so draw stays the selected tool throughout the loop.
  for (int64_t tag : {2, 4, 16, 128, 32, 64}) {
    tapTool(*bar, tag);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"main " + std::to_string(tag)}));
    EXPECT_EQ(bar->selectMenu(), bar->edit_drawMenu()) << tag;
    EXPECT_EQ(bar->mainSelectAtIndex(), 1u) << tag;
    EXPECT_FALSE(toolButton(*bar, tag)->isSelected()) << tag;
  }
  tapTool(*bar, 8);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"canRevoke 8", "main 8"}));
  EXPECT_EQ(bar->selectMenu(), bar->edit_splashMenu());
  EXPECT_EQ(bar->mainSelectAtIndex(), 8u);
  EXPECT_FALSE(toolButton(*bar, 1)->isSelected());
  EXPECT_TRUE(toolButton(*bar, 8)->isSelected());
  // One slide time is enough for both movements, draw going down and splash coming up, as they run
  // together.
  advance(0.25);
  EXPECT_EQ(bar->edit_drawMenu()->frame().origin.y, 55);
  EXPECT_EQ(bar->edit_splashMenu()->frame().origin.y, 0);
  // The rate tool moves the selection again and asks nothing.
  tapTool(*bar, 256);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"main 256"}));
  EXPECT_EQ(bar->selectMenu(), bar->edit_rateMenu());
  EXPECT_EQ(bar->mainSelectAtIndex(), 256u);
}

TEST_F(HXEditToolbarTest, AMainButtonDeselectedByAnotherToolStaysDeselectedAfterScrolling) {
  auto bar = show(kAllTools);
  tapTool(*bar, 1);
  tapTool(*bar, 256);  // draw's cell is scrolled away to reach rate
  // toolButton scrolls back to draw, whose cell is filled again from its item. The selection must
  // therefore be cleared in the item as well as on the button that was visible at the time.
  EXPECT_FALSE(toolButton(*bar, 1)->isSelected());
  EXPECT_TRUE(toolButton(*bar, 256)->isSelected());
}

TEST_F(HXEditToolbarTest, UndoIsFollowedByTheQuestionAndSplashKindsReportSection8) {
  auto bar = show(kPhotoTools);
  tapTool(*bar, 1);
  advance(0.25);
  // Drops the reports from opening the menu, so the next check sees the undo tap alone.
  recorder->take();
  recorder->canRevoke = false;
  tap(*bar->edit_drawMenu_revoke());
  // Here the question follows the report: the editor has to undo first, and only then can it say
  // whether more is left to undo.
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"revoke 1", "canRevoke 1"}));
  EXPECT_FALSE(bar->edit_drawMenu_revoke()->isEnabled());
  // Enables the button without asking the delegate, even though canRevoke is still false.
  bar->setRevokeAtIndex(1);
  EXPECT_TRUE(bar->edit_drawMenu_revoke()->isEnabled());
  bar->setRevokeAtIndex(2);  // ignored

  tapTool(*bar, 8);
  advance(0.25);
  recorder->take();
  // Splash buttons are tagged index + 1, so tag 2 is index 1 and is reported as row 1.
  auto blur = std::static_pointer_cast<UIButton>(bar->edit_splashMenu()->viewWithTag(2));
  tap(*blur);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"splash 8:1"}));
  EXPECT_TRUE(blur->isSelected());
  EXPECT_EQ(bar->edit_splashMenu_action_button(), blur);
  tap(*blur);
  EXPECT_TRUE(recorder->take().empty()) << "the current kind again";
  // Setting the kind from code is reported just as a tap is, and moves the selection off the
  // earlier button.
  bar->setSplashIndex(2);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"splash 8:2"}));
  EXPECT_FALSE(blur->isSelected());
  // Index 7 would give tag 7 + 1 = 8, so the index has to be checked against the three kinds
  // before any view is looked up by tag.
  bar->setSplashIndex(7);  // would be the undo button's tag
  EXPECT_TRUE(recorder->take().empty());
}

TEST_F(HXEditToolbarTest, SelectMainMenuIndexActsAsATap) {
  auto bar = show(kVideoTools);
  bar->selectMainMenuIndex(256);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"main 256"}));
  EXPECT_EQ(bar->selectMenu(), bar->edit_rateMenu());
  bar->selectMainMenuIndex(8);  // no splash tool here
  EXPECT_TRUE(recorder->take().empty());
  // Moving from the rate menu to draw counts as opening draw, so the undo question is asked again.
  bar->selectMainMenuIndex(1);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"canRevoke 1", "main 1"}));
  EXPECT_EQ(bar->mainSelectAtIndex(), 1u);
}

TEST_F(HXEditToolbarTest, BrushKindsAndStampSets) {
  auto bar = show(kPhotoTools);
  EXPECT_TRUE(recorder->calls.empty()) << "nothing is reported before an editor asks";
  // Kind 0 is already the stored value, yet a brush is still reported: setting a kind from code
  // isn't skipped when it is unchanged.
  bar->setDrawBrushAtIndex(0, 0);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"brush HXPaintBrush"}));
  // An ignored kind neither reports a brush nor changes the stored one.
  bar->setDrawBrushAtIndex(6, 0);
  EXPECT_TRUE(recorder->take().empty());
  EXPECT_EQ(bar->edit_drawMenu_brushType(), 0u);

  // Kind 4 is the stamp brush and 1 its set. Stamps take no colour, so the colour picker gives way
  // to the stamp buttons in the same place.
  bar->setDrawBrushAtIndex(4, 1);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"brush HXStampBrush"}));
  EXPECT_TRUE(bar->draw_colorSlider()->isHidden());
  EXPECT_FALSE(bar->draw_stampView()->isHidden());
  auto fruit = bar->edit_drawMenu_action_button();
  ASSERT_NE(fruit, nullptr);
  // Stamp buttons too are tagged set + 1, so set 1 has tag 2.
  EXPECT_EQ(fruit->tag(), 2);
  EXPECT_TRUE(fruit->isSelected());
  EXPECT_EQ(fruit->layer()->borderColor(), UIColor::colorWithRed(26 / 255.0, 173 / 255.0, 25 / 255.0, 1));
  auto animal = std::static_pointer_cast<UIButton>(bar->draw_stampView()->viewWithTag(1));
  EXPECT_FALSE(animal->isSelected());
  EXPECT_EQ(animal->layer()->borderColor(), UIColor::whiteColor());
  auto stamp = std::dynamic_pointer_cast<HXStampBrush>(recorder->brushes.back());
  ASSERT_NE(stamp, nullptr);
  std::vector<std::string> patterns;
  for (int i = 1; i <= 6; ++i) patterns.push_back("brush/fruit/" + std::to_string(i) + "@2x.png");
  EXPECT_EQ(stamp->patterns(), patterns);
  EXPECT_EQ(stamp->scale(), 8);
  EXPECT_EQ(stamp->bundle(), HX_mediaEditingBundle());
  // A differing share of 0 at a tolerance of 0 means the brush button's picture matches the stamp
  // icon pixel for pixel.
  EXPECT_EQ(UISnapshotDifferingShare(*bar->edit_drawMenu_brush()->imageForState(UIControlStateNormal)->uprightCGImage(),
                                     *HXME_imageNamed("EditImagePenTool_Stamp.png")->uprightCGImage(), 0),
            0);

  // A tap on another stamp set applies the kind again with its patterns.
  bar->setDrawBrushWait(false);
  // The stamp buttons can be touched once the draw menu is open and its slide has finished.
  tapTool(*bar, 1);
  advance(0.25);
  recorder->take();
  tap(*animal);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"brush HXStampBrush"}));
  // The scale goes with the stamp set: 10 for set 0, against 8 for set 1 above.
  EXPECT_EQ(std::static_pointer_cast<HXStampBrush>(recorder->brushes.back())->scale(), 10);
  EXPECT_EQ(bar->edit_drawMenu_stampBrushType(), 0u);

  const char* const kinds[] = {"HXPaintBrush", "HXHighlightBrush", "HXChalkBrush", "HXFluorescentBrush",
                               "HXStampBrush", "HXEraserBrush"};
  // Runs through the kinds in order, so the step from 4 to 5 also shows that the picker comes back
  // after the stamp brush.
  for (uint64_t k = 0; k < 6; ++k) {
    bar->setDrawBrushAtIndex(k, 0);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{std::string("brush ") + kinds[k]}));
    EXPECT_EQ(recorder->brushes.back()->bundle(), HX_mediaEditingBundle());
    EXPECT_EQ(bar->draw_colorSlider()->isHidden(), k == 4);
  }
}

TEST_F(HXEditToolbarTest, ColoursComeFromThePickerOrTheEditorsIndex) {
  auto bar = show(kPhotoTools);
  ASSERT_EQ(bar->draw_colorSlider()->colors().size(), 14u);
  bar->setDrawSliderColorAtIndex(2);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"color 235,51,16"}));
  // Calls the picker's delegate method directly, which tests the passing on of a colour without
  // depending on where it lies in the picker.
  bar->YRPickColorViewDidSelectColor(*bar->draw_colorSlider(), UIColor::blackColor());
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"color 0,0,0"}));
}

TEST_F(HXEditToolbarTest, SplashSpinnersShowWhileWaiting) {
  auto bar = show(kPhotoTools);
  auto menu = bar->edit_splashMenu();
  bar->setSplashWait(true, 1);
  // The repeated call is deliberate: a second wait for the same kind must not add a second
  // spinner, which the count below confirms.
  bar->setSplashWait(true, 1);
  // A spinner's tag is 101 + index, so index 1 gives 102, apart from the button tags.
  auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(menu->viewWithTag(102));
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::White);
  EXPECT_EQ(spinner->frame(), menu->viewWithTag(2)->frame());
  EXPECT_TRUE(menu->viewWithTag(2)->isHidden());
  size_t spinners = 0;
  for (const auto& v : menu->subviews()) spinners += v->tag() == 102;
  EXPECT_EQ(spinners, 1u);
  // Ending the wait removes the spinner from the menu, not just from sight, and shows the button
  // again.
  bar->setSplashWait(false, 1);
  EXPECT_EQ(menu->viewWithTag(102), nullptr);
  EXPECT_FALSE(menu->viewWithTag(2)->isHidden());
  bar->setSplashWait(true, 5);  // no such kind
  EXPECT_EQ(menu->viewWithTag(106), nullptr);
}

TEST_F(HXEditToolbarTest, TheRateIsRoundedToOneDecimalOnRelease) {
  auto bar = show(kVideoTools);
  bar->selectMainMenuIndex(256);
  advance(0.25);
  recorder->take();
  auto slider = bar->edit_rateMenu_slider();
  auto tips = bar->edit_rateMenu_tipsButton();
  EXPECT_EQ(tips->currentTitle(), "x 1.0");
  // The thumb's centre runs 14 points in from each end: aim at 1.26.
  const CGRect track = slider->convertRect(slider->bounds(), nullptr);
  // The slider runs from 0.5 to 2.0, a span of 1.5, so 1.26 lies (1.26 - 0.5) / 1.5, about 51%,
  // along the thumb's travel.
  const double x = track.origin.x + 14 + (track.size.width - 28) * (1.26 - 0.5) / 1.5;
  const double y = CGRectGetMidY(track);
  Device::current().touchscreen().drag({{x - 30, y}, {x, y}}, 0.2);
  advance(0.2);
  // The drag passes through other values, but a single report is made, on release: 1.26 rounded to
  // 1.3. The slider itself is moved to the rounded value too, so thumb, label and report agree.
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"rate 1.3"}));
  EXPECT_EQ(slider->value(), 1.3f);
  EXPECT_EQ(tips->currentTitle(), "x 1.3");

  // The label doubles as a reset button: a tap puts the rate back to 1.0 and tells the delegate.
  tap(*tips);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"rate 1"}));
  EXPECT_EQ(tips->currentTitle(), "x 1.0");
  EXPECT_EQ(slider->value(), 1.0f);

  bar->setRate(1.5f);
  EXPECT_TRUE(recorder->take().empty());
  EXPECT_EQ(tips->currentTitle(), "x 1.5");
  EXPECT_EQ(bar->rate(), 1.5f);
}

TEST_F(HXEditToolbarTest, MarginsOfThePickerAndTheRateControls) {
  struct Case {
    DeviceProfile profile;
    double margin;
  };
  for (const auto& c : {Case{DeviceProfile::phone(), 25}, Case{DeviceProfile::tablet(), 85}}) {
    Device::current().setProfile(c.profile);
    // The bar isn't put in a window here; its frames follow from the screen width of the profile
    // set just before, so the profile has to come first.
    auto bar = HXEditToolbar::initWithType(kAllTools);
    const double width = bar->frame().size.width;
    const CGRect picker = bar->draw_colorSlider()->frame();
    const double brushRight = CGRectGetMaxX(bar->edit_drawMenu_brush()->frame());
    const double separator = width - 49 - 7;
    // The space from the brush button to the separator, less one margin on each side.
    const double room = separator - 2 * c.margin - brushRight;
    // The picker fills that space up to 350 points.
    EXPECT_DOUBLE_EQ(picker.size.width, std::min(room, 350.0)) << c.margin;
    EXPECT_DOUBLE_EQ(picker.origin.x - brushRight, separator - CGRectGetMaxX(picker));
    // What the cap leaves over is split evenly: with a margin of 85 and 450 points of room, the
    // picker is 350 wide and starts 85 + 50 = 135 after the brush button.
    EXPECT_DOUBLE_EQ(picker.origin.x - brushRight, c.margin + (room - picker.size.width) / 2);
    EXPECT_EQ(bar->draw_stampView()->frame(), picker);
    EXPECT_EQ(bar->edit_rateMenu_tipsButton()->frame(), CGRectMake(c.margin, 0, 40, 55));
    // One margin on each side of the 40-point label: the slider starts at 25 + 40 + 25 = 90 on the
    // phone and at 85 + 40 + 85 = 210 on the tablet. (55 - 34) / 2 = 10.5 centres it in the menu's
    // height.
    EXPECT_EQ(bar->edit_rateMenu_slider()->frame(), CGRectMake(c.margin + 40 + c.margin, 10.5,
                                                              width - (c.margin + 40) - 2 * c.margin, 34));
  }
}

TEST_F(HXEditToolbarTest, EachSubMenuOpenIsKeptAsAPicture) {
  struct Case {
    int64_t tag;
    const char* reference;
  };
  for (const auto& c : {Case{1, "testdata/edit-toolbar-draw.png"}, Case{8, "testdata/edit-toolbar-splash.png"},
                        Case{256, "testdata/edit-toolbar-rate.png"}}) {
    auto bar = show(kAllTools);
    if (c.tag == 1) bar->setDrawBrushWait(false);
    bar->selectMainMenuIndex(c.tag);
    // Lets the slide finish, so the picture shows the menu fully open.
    advance(0.25);
    auto shot = UIViewRenderer::renderView(*bar, 1);
    // Fewer than 0.2% of the picture may differ from the stored reference, which leaves room for
    // small drawing differences but not for a moved control.
    EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, c.reference, 8), 0.002) << c.reference;
    bar->removeFromSuperview();
  }
}
