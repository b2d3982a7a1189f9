/*
 * Drives the colour picker with simulated touches and its setters, and checks the colour blending
 * function separately. The picker starts at x 20 in the window, so a touch's place on the strip is
 * its x minus 20; at 280 points wide each of the fourteen segments takes 20. A recording delegate
 * collects what is reported, which shows that touches are announced and setter calls are not.
 */
#include "editor/photo/bars/YRPickColorView.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/UIColorTransformColor.h"
#include "editor/photo/bars/YRPickColorViewDelegate.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIWindow.h"

namespace {
std::vector<UIColor> fourteen() {
  std::vector<UIColor> out{UIColor::whiteColor(), UIColor::blackColor()};
  // Red rises with i, so these colours all differ and a colour identifies its index.
  for (int i = 2; i < 14; ++i) out.push_back({i / 14.0, 0.5, 1 - i / 14.0, 1});
  return out;
}

struct Recorder : YRPickColorViewDelegate {
  // Repeats are kept, so the list has one entry for each report and not for each colour.
  std::vector<UIColor> picked;
  std::optional<Done> YRPickColorViewDidSelectColor(YRPickColorView&, const UIColor& c) override {
    picked.push_back(c);
    return Done{};
  }
};

Touchscreen& screen() { return Device::current().touchscreen(); }
}  // namespace

class YRPickColorViewTest : public UIKitFixture {
 protected:
  std::shared_ptr<YRPickColorView> picker(double width, std::vector<UIColor> colors = fourteen()) {
    // The window must exist first, because the picker takes the key window for its magnifier while
    // the colours are being set.
    window();
    auto p = YRPickColorView::initWithFrame(CGRectMake(20, 300, width, 34), std::move(colors));
    window()->addSubview(p);
    p->setDelegate(recorder);
    return p;
  }
  // The picker holds its delegate weakly, so the fixture has to keep the recorder alive.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(YRPickColorViewTest, SegmentsAndIndicatorFollowTheWidth) {
  auto p = picker(165);
  EXPECT_NEAR(p->colorWidth(), 165.0 / 14, 1e-9);
  // Half of an 11.8-point segment is 5.9, which is raised to the minimum of 10.
  EXPECT_EQ(p->showColorsContainer()->bounds().size, CGSizeMake(10, 25));
  EXPECT_EQ(p->color(), UIColor::whiteColor());
  EXPECT_TRUE(p->magnifierView()->isHidden());
}

TEST_F(YRPickColorViewTest, ADragReportsEachColourCrossedAndSpringsToTheLastSegment) {
  auto p = picker(280);  // 20 points a segment
  screen().send({{1, TouchSample::Began, 25, 317}});
  EXPECT_FALSE(p->magnifierView()->isHidden());
  EXPECT_EQ(p->magnifierView()->superview(), window());  // floats in the window
  for (double x : {45.0, 65.0, 85.0, 92.0}) screen().send({{1, TouchSample::Moved, x, 317}});
  screen().send({{1, TouchSample::Ended, 92, 317}});
  const auto all = fourteen();
  // The touches fall at 5, 25, 45, 65 and 72 on the strip. The last two are both in segment 3, so
  // its colour is reported twice.
  EXPECT_EQ(recorder->picked, (std::vector<UIColor>{all[0], all[1], all[2], all[3], all[3]}));
  EXPECT_EQ(p->index(), 3u);
  EXPECT_TRUE(p->magnifierView()->isHidden());
  EXPECT_EQ(p->showColorsContainer()->center().x, 70);  // the middle of segment 3 ...
  EXPECT_EQ(p->showColorsContainer()->presentation().center.x, 72);  // ... from where the finger left it
  advance(0.25);
  EXPECT_EQ(p->showColorsContainer()->presentation().center.x, 70);
}

TEST_F(YRPickColorViewTest, WithoutAnimationTheIndicatorJumpsAndEdgesClamp) {
  auto p = picker(280);
  p->setAnimation(false);
  screen().send({{1, TouchSample::Began, 299, 317}});
  screen().send({{1, TouchSample::Ended, 299, 317}});
  EXPECT_EQ(p->index(), 13u);
  // The touch at 279 is held at 275 so the indicator stays on the strip; on release it goes to the
  // middle of segment 13, 260 + 10.
  EXPECT_EQ(p->showColorsContainer()->center().x, 270);
  screen().send({{1, TouchSample::Began, 20, 317}});
  screen().send({{1, TouchSample::Ended, 20, 317}});
  EXPECT_EQ(p->index(), 0u);
}

TEST_F(YRPickColorViewTest, SetColorAndSetIndexFallBackToTheFirst) {
  auto p = picker(280);
  p->setColor(fourteen()[5]);
  EXPECT_EQ(p->index(), 5u);
  // Segment 5 starts at 100 and its middle is 10 further on.
  EXPECT_EQ(p->showColorsContainer()->center().x, 110);
  p->setColor({0.123, 0.4, 0.5, 1});
  EXPECT_EQ(p->index(), 0u);
  EXPECT_EQ(p->color(), UIColor::whiteColor());
  // The last index is 13, so 14 is the first one past the list.
  p->setIndex(14);
  EXPECT_EQ(p->index(), 0u);
  p->setIndex(1);
  EXPECT_EQ(p->color(), UIColor::blackColor());
  EXPECT_TRUE(recorder->picked.empty());  // the delegate hears only touches
}

TEST_F(YRPickColorViewTest, NarrowSegmentsAreReportedAndTouchesStayInTheList) {
  std::vector<std::string> reasons;
  NSAssertionHandler::setHandler([&](const std::string&, const std::string& reason) { reasons.push_back(reason); });
  auto narrow = picker(100);  // 7.1 points a segment: no indicator
  // The handler refers to the local list of reasons, so it is removed as soon as the picker has
  // been built.
  NSAssertionHandler::setHandler(nullptr);
  ASSERT_EQ(reasons.size(), 1u);
  // The last three bytes are the UTF-8 form of U+FF01, the full-width exclamation mark.
  EXPECT_EQ(reasons[0], "Please give enough width to show the selector\xEF\xBC\x81");
  EXPECT_FALSE(narrow->showColorsContainer());
  screen().send({{1, TouchSample::Began, 50, 317}});
  screen().send({{1, TouchSample::Moved, 200, 317}});  // past the right edge
  screen().send({{1, TouchSample::Ended, 200, 317}});
  // Without an indicator the touch is held at 100, the strip's full width. Divided by 7.1 that
  // gives 14, which is then limited to 13.
  EXPECT_EQ(narrow->index(), 13u);  // the last colour, not one past it
  EXPECT_EQ(narrow->color(), fourteen()[13]);
  // An empty list has segment width 0 and is reported as too narrow; this handler swallows that
  // report.
  NSAssertionHandler::setHandler([](const std::string&, const std::string&) {});
  auto empty = picker(100, {});
  NSAssertionHandler::setHandler(nullptr);
  screen().send({{1, TouchSample::Began, 50, 317}});
  screen().send({{1, TouchSample::Ended, 50, 317}});
  EXPECT_EQ(empty->index(), 0u);
}

TEST(UIColorTransformColorTest, BlendsClampsAndWarnsOnAMissingColour) {
  const auto grey = colorTransformFrom(UIColor::whiteColor(), UIColor::blackColor(), 0.25);
  EXPECT_NEAR(grey.red, 0.75, 1e-12);
  EXPECT_NEAR(grey.blue, 0.75, 1e-12);
  EXPECT_EQ(grey.alpha, 1);
  // A fraction above 1 counts as 1 and gives the second colour unmixed.
  EXPECT_EQ(colorTransformFrom(UIColor::whiteColor(), UIColor::blackColor(), 2), UIColor::blackColor());
  SystemLog::clear();
  // A missing colour makes the whole result black, whatever the other colour is, and logs one
  // line.
  EXPECT_EQ(colorTransformFrom(std::nullopt, UIColor::whiteColor(), 0.5), UIColor::blackColor());
  EXPECT_EQ(SystemLog::lines(), std::vector<std::string>{"Warning !!! color is nil"});
}
