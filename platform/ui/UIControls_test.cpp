// Picker, toolbar, activity indicator, progress view and slider, driven as the user drives them.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIProgressView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Columns of 10 and 3 rows, titled n0 to n9 and u0 to u2, so that a title tells both its column
// and its row.
class Columns : public UIPickerViewDataSource, public UIPickerViewDelegate {
 public:
  // Each entry reads component:row, so 0:5 is row 5 of the left column.
  std::vector<std::string> picks;
  int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
  int64_t numberOfRowsInComponent(UIPickerView&, int64_t c) override { return c == 0 ? 10 : 3; }
  std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t c) override {
    return (c == 0 ? "n" : "u") + std::to_string(row);
  }
  std::optional<Done> didSelectRow(UIPickerView&, int64_t row, int64_t c) override {
    return picks.push_back(std::to_string(c) + ":" + std::to_string(row)), done;
  }
};

class UIControlsTest : public UIKitFixture {
 protected:
  Touchscreen& screen() { return Device::current().touchscreen(); }
};
}  // namespace

TEST_F(UIControlsTest, PickerTurnsByDragsAndTaps) {
  // Spans y 100 to 316, so the middle row is centred on 208; the tap below is measured from there.
  auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 100, 390, 216));
  window()->addSubview(picker);
  auto columns = std::make_shared<Columns>();
  picker->setDataSource(columns);
  picker->setDelegate(columns);
  EXPECT_EQ(picker->numberOfComponents(), 2);
  picker->selectRow(50, 0, false);  // brought into range, nobody told
  EXPECT_EQ(picker->selectedRowInComponent(0), 9);
  EXPECT_TRUE(columns->picks.empty());
  // Row 2 leaves room for three more rows before the last one, 9.
  picker->selectRow(2, 0, false);
  // Up by three rows of 32 points in the left column.
  screen().drag({{100, 250}, {100, 220}, {100, 154}}, 0.3);
  // The finger rises from 250 to 154, which is 96 points or three rows, so row 2 becomes 5.
  EXPECT_EQ(picker->selectedRowInComponent(0), 5);
  screen().tap({300, 208 + 32});  // one row below the middle of the right column
  EXPECT_EQ(picker->selectedRowInComponent(1), 1);
  // Just two entries: the selectRow calls reported nothing, and each gesture reported its final
  // row once.
  EXPECT_EQ(columns->picks, (std::vector<std::string>{"0:5", "1:1"}));
  UIViewRenderer::renderScreen(1);  // draws the titles shown in the middle band
  EXPECT_EQ(picker->accessibilityTitles(), (std::vector<std::string>{"n5", "u1"}));
}

TEST_F(UIControlsTest, ToolbarLaysOutItemsAndCallsTheirActions) {
  auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 800, 390, 44));
  window()->addSubview(bar);
  int done = 0, cancelled = 0;
  // Passed as the Cancel item's target; the last part of the test relies on nothing else keeping
  // it alive.
  auto owner = std::make_shared<NSObject>();
  auto cancel = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel, owner,
                                                            [&](UIBarButtonItem&) { ++cancelled; });
  // Has neither target nor action and gets no view; it takes up the free width, which puts Done at
  // the right end.
  auto space = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr, nullptr);
  auto finish = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, nullptr,
                                                            [&](UIBarButtonItem&) { ++done; });
  bar->setItems({cancel, space, finish});
  bar->layoutIfNeeded();
  EXPECT_LT(bar->viewForItem(*cancel)->frame().origin.x, 20);
  // In a bar 390 wide this leaves 8 points after the last item.
  EXPECT_NEAR(CGRectGetMaxX(bar->viewForItem(*finish)->frame()), 382, 1e-9);
  EXPECT_FALSE(bar->viewForItem(*space));
  EXPECT_TRUE(screen().tapTitle("Done"));
  EXPECT_TRUE(screen().tapTitle("Cancel"));
  owner.reset();  // a target that is gone is not called
  // The tap still finds the button, hence true, while the count below stays at 1.
  EXPECT_TRUE(screen().tapTitle("Cancel"));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(cancelled, 1);
}

TEST_F(UIControlsTest, IndicatorAndProgressShowTheirState) {
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Large);
  // A new indicator is stopped, and by default a stopped one is hidden.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  // Takes effect at once on an indicator that is already stopped, without another start.
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_EQ(spinner->frame().size, CGSizeMake(37, 37));

  auto progress = std::make_shared<UIProgressView>(CGRectMake(0, 0, 100, 4));
  progress->setProgress(1.5);
  // A value above 1 is cut to 1.
  EXPECT_EQ(progress->progress(), 1);
  progress->setProgress(0.25);
  // At scale 1 a point is a pixel, and 0.25 of 100 fills x 0 to 25, so column 10 lies in the
  // filled part and column 60 beyond it.
  auto image = UIViewRenderer::renderView(*progress, 1);
  EXPECT_EQ(image->pixelAt(10, 2)[2], 255);  // filled with the tint
  EXPECT_EQ(image->pixelAt(60, 2)[0], 227);  // the track
}

TEST_F(UIControlsTest, SliderFollowsTheFingerAndReportsTheRelease) {
  // A 228-point slider: the thumb's centre runs from x 14 to x 214, 200 points for 0.5 to 2.
  auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 228, 34));
  slider->setMinimumValue(0.5f);
  slider->setMaximumValue(2);
  slider->setValue(1);
  window()->addSubview(slider);
  std::vector<std::string> events;
  slider->addTarget(nullptr, [&](UIControl& s) {
    // to_string writes six decimals and the cut keeps four characters, so 1.250000 reads 1.25. The
    // cast holds because this action is added to a slider.
    events.push_back("changed " + std::to_string(static_cast<UISlider&>(s).value()).substr(0, 4));
  }, UIControlEventValueChanged);
  slider->addTarget(nullptr, [&](UIControl&) { events.push_back("up inside"); }, UIControlEventTouchUpInside);
  slider->addTarget(nullptr, [&](UIControl&) { events.push_back("up outside"); }, UIControlEventTouchUpOutside);

  // The press lands 100 of the 200 points along, 0.5 + 1.5 * 0.5 = 1.25, and the drag finishes at
  // the right end, 2.
  screen().drag({{20 + 14 + 100, 117}, {20 + 14 + 200, 117}}, 0.1);
  advance(0.1);
  // The number of changes along the way is left open, so only the first and the last two events
  // are checked; this assertion keeps the index below in range.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "changed 1.25");
  EXPECT_EQ(events[events.size() - 2], "changed 2.00");
  EXPECT_EQ(events.back(), "up inside");
  EXPECT_EQ(slider->value(), 2);

  events.clear();
  // The slider's bottom edge is at y 134, so a release at 300 is 166 points below it, well past
  // the 70 points of drift UIControl allows.
  screen().drag({{20 + 14, 117}, {20 + 14, 300}}, 0.1);  // a press at the left end, released far below
  advance(0.1);
  // Moving straight down leaves x, and with it the value, as it was, so the press gives the single
  // change event.
  EXPECT_EQ(events, (std::vector<std::string>{"changed 0.50", "up outside"}));

  events.clear();
  slider->setValue(1.5f);  // set by code: no event
  EXPECT_TRUE(events.empty());
}
