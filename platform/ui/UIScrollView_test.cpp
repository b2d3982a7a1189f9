/*
 * Drives scroll views and table views with a simulated touchscreen and a clock that the tests
 * advance by hand. Recorder turns delegate callbacks into a list of strings, so the order of calls
 * can be compared as well as the final offset. A drag returns with the finger lifted and any glide
 * still at its start; the tests then advance time, either in one step or frame by frame through
 * glide(). The table tests count requested rows and built cells to tell reuse from creation.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UITableView.h"

namespace {
// Built on the table delegate so that one recorder serves plain scroll views and tables alike.
class Recorder : public UITableViewDelegate {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<UIView> zoomView;
  std::optional<Done> scrollViewWillBeginDragging(UIScrollView&) override { return calls.push_back("willBeginDragging"), done; }
  std::optional<Done> scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
    return calls.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging"), done;
  }
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView&) override { return calls.push_back("didEndDecelerating"), done; }
  std::optional<CGPoint> restAt;  // the target the delegate asks for as the finger lifts
  CGPoint velocity, target;        // as the last lift told them
  std::optional<Done> scrollViewWillEndDragging(UIScrollView&, CGPoint velocity, CGPoint* target) override {
    // Stored before restAt is applied, so tests see the target the scroll view proposed, not the
    // delegate's answer.
    this->velocity = velocity, this->target = *target;
    if (restAt) *target = *restAt;
    return calls.push_back(velocity.x > 0 ? "willEndDragging moving right" : "willEndDragging"), done;
  }
  std::optional<Done> scrollViewWillBeginDecelerating(UIScrollView&) override {
    return calls.push_back("willBeginDecelerating"), done;
  }
  // With zoomView unset this answers a null view, which means no zooming.
  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) override { return zoomView; }
  std::optional<Done> scrollViewDidEndZooming(UIScrollView&, UIView*, double s) override {
    // The scale is logged in tenths and truncated, so 2 becomes "20".
    return calls.push_back("didEndZooming " + std::to_string(int(s * 10))), done;
  }
  std::optional<Done> didSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
    return calls.push_back("select " + std::to_string(p.row)), done;
  }
};

// Logs each row the table asks for and counts the cells it had to create; a row asked for without
// a rise in `made` was served by a reused cell.
class Rows : public UITableViewDataSource {
 public:
  int64_t count = 100;
  std::vector<int64_t> asked;
  int made = 0;
  int64_t numberOfRowsInSection(UITableView&, int64_t) override { return count; }
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
    asked.push_back(p.row);
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
      ++made;
    }
    cell->textLabel()->setText("Row " + std::to_string(p.row));
    return cell;
  }
};

class UIScrollViewTest : public UIKitFixture {
 protected:
  Touchscreen& screen() { return Device::current().touchscreen(); }
  // A 300 x 400 scroll view over content 300 high, with a recorder as its delegate.
  std::shared_ptr<UIScrollView> scrollView(double contentHeight) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
    window()->addSubview(scroll);
    // As wide as the view, so only the vertical axis can scroll, from 0 to contentHeight - 400, or
    // not at all when that is not positive.
    scroll->setContentSize({300, contentHeight});
    scroll->setDelegate(recorder_);
    return scroll;
  }
  // The offsets seen frame by frame until the glide rests (at most `seconds`).
  std::vector<double> glide(const UIScrollView& scroll, double seconds = 5) {
    // The first entry is the offset before time moves, so seen[1] - seen[0] is the first frame's
    // travel.
    std::vector<double> seen{scroll.contentOffset().y};
    for (double t = 0; t < seconds && scroll.isDecelerating(); t += 1 / 60.0) {
      advance(1 / 60.0);
      seen.push_back(scroll.contentOffset().y);
    }
    return seen;
  }
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};
}  // namespace

TEST_F(UIScrollViewTest, PagingSnapsToTheNextPage) {
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
  window()->addSubview(scroll);
  // Three pages of 300, with offsets from 0 to 600.
  scroll->setContentSize({900, 400});
  scroll->setPagingEnabled(true);
  auto r = std::make_shared<Recorder>();
  scroll->setDelegate(r);
  screen().drag({{250, 200}, {200, 200}, {150, 200}, {100, 200}}, 0.3);  // 150 points left: past half a page
  EXPECT_EQ(r->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging moving right",
                                                "didEndDragging decelerating", "willBeginDecelerating"}));
  // A page snap lasts 0.3 s whatever the distance, so this reaches its end exactly.
  advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(300, 0));
  EXPECT_EQ(r->calls.back(), "didEndDecelerating");
  // A short flick still turns one page; never more than one.
  screen().drag({{250, 200}, {240, 200}, {210, 200}}, 0.05);
  // Lifted at 340, which rounds to page 1, but the last 30 points took 0.025 s. That is 1200
  // points per second, above the flick's 300, so the snap goes to page 2.
  advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(600, 0));
  // The content follows at half pace past 600 and is let go at 675. The flick asks for page 3 at
  // 900, and the clamp to the maximum brings it back to 600.
  screen().drag({{250, 200}, {200, 200}, {100, 200}}, 0.2);  // at the last page already
  advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(600, 0));
  // A touch stops a snap half way; lifting the finger settles on the nearer page.
  screen().drag({{100, 200}, {150, 200}, {200, 200}}, 0.1);
  // Dragged from 600 to 500 and flicked back, so the snap heads for 300. After 0.05 s of its 0.3 s
  // the curve has covered about half of the way, near 401.
  advance(0.05);
  EXPECT_GT(scroll->contentOffset().x, 300);
  EXPECT_LT(scroll->contentOffset().x, 450);
  // The touch ends the snap near 401 and the lift starts a new one to the nearest page, 300, so
  // the last call is a beginning and not an end.
  screen().tap({150, 200});
  EXPECT_EQ(r->calls.back(), "willBeginDecelerating");
  advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(300, 0));
  EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(UIScrollViewTest, DragStopsAtTheEdgeWithoutBounce) {
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
  window()->addSubview(scroll);
  scroll->setContentSize({300, 1000});
  scroll->setBounces(false);
  screen().drag({{150, 300}, {150, 200}, {150, 100}}, 0.3);
  // The flick has a glide waiting, but the clock has not moved since the lift, so the offset is
  // still where the finger left it.
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 200));
  screen().drag({{150, 100}, {150, 300}, {150, 600}}, 0.3);
  // The finger went down 500 points from an offset of 200; without bounce the wanted -300 is held
  // at 0.
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
  scroll->setContentOffset({0, 5000});  // set directly: not clamped, as on the platform
  EXPECT_EQ(scroll->contentOffset().y, 5000);
}

TEST_F(UIScrollViewTest, TheDelegateMayMoveWhereADragComesToRest) {
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
  window()->addSubview(scroll);
  scroll->setContentSize({300, 1000});
  auto r = std::make_shared<Recorder>();
  // Well short of the natural rest: the lift at 200 with about 667 points per second would travel
  // on to about 533.
  r->restAt = CGPointMake(0, 150);
  scroll->setDelegate(r);
  screen().drag({{150, 300}, {150, 200}, {150, 100}}, 0.3);
  EXPECT_EQ(r->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging decelerating",
                                                "willBeginDecelerating"}));
  EXPECT_TRUE(scroll->isDecelerating());
  // The 50 points back take about 2.3 s, the time the decay needs to come within half a point.
  advance(3);  // from 200 back to 150 along the glide's curve
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 150));
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(r->calls.back(), "didEndDecelerating");
}

TEST_F(UIScrollViewTest, AFlickGlidesToTheRestItAnnouncedSlowingDown) {
  auto scroll = scrollView(3000);
  screen().drag({{150, 350}, {150, 250}, {150, 150}}, 0.3);  // up 200 points, the last 100 in 0.15 s
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging",
                                                        "didEndDragging decelerating", "willBeginDecelerating"}));
  EXPECT_NEAR(recorder_->velocity.y, 100 / 150.0, 1e-9) << "points per millisecond, the way the offset moves";
  // The platform's decay: the speed falls by the rate each millisecond, about half a second's travel.
  const double rest = 200 + 100 / 0.15 * -1 / (1000 * std::log(UIScrollView::kDecelerationRate));
  // The lift at 200 plus 667 points per second times 0.4995 s gives about 533, far inside the
  // range of 0 to 2600, so no clamp interferes.
  EXPECT_NEAR(recorder_->target.y, rest, 1e-6);
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset().y, 200) << "the glide moves on the clock only";
  auto seen = glide(*scroll);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, recorder_->target.y));
  EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
  // The 333 points shrink to half a point in 0.4995 * ln 666, about 3.25 s, or some 195 frames of
  // a sixtieth of a second.
  EXPECT_GT(seen.size(), 120u) << "about three seconds";
  EXPECT_LT(seen.size(), 240u);
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_GE(seen[i], seen[i - 1]) << i;
  // Compares the travel of one half second with that of the half second before it.
  for (size_t i = 60; i < seen.size(); i += 30)
    EXPECT_LT(seen[i] - seen[i - 30], seen[i - 30] - seen[i - 60]) << "slowing down, frame " << i;
  // About 11.1 points in a frame at the lift speed; the decay takes off a little within that
  // frame, hence the tolerance of 1.
  EXPECT_NEAR(seen[1] - seen[0], 100 / 0.15 / 60, 1) << "setting off at the finger's speed";
}

TEST_F(UIScrollViewTest, AFingerThatRestsBeforeLiftingLeavesNoGlide) {
  auto scroll = scrollView(3000);
  screen().drag({{150, 350}, {150, 250}, {150, 150}, {150, 150}}, 0.3);  // still for the last 0.1 s
  // With no speed the target equals the current offset, so didEndDragging reports no deceleration
  // and no glide calls follow.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
  EXPECT_EQ(recorder_->velocity, CGPointZero);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset().y, 200);
  // Raw samples: the finger rests a quarter second where it stopped, then lifts.
  auto& s = screen();
  s.send({{90, TouchSample::Began, 150, 350}});
  Clock::advance(0.1);
  s.send({{90, TouchSample::Moved, 150, 250}});
  // Longer than the 0.1 s after which a still finger loses its flick, and no further move sample
  // renews the time.
  Clock::advance(0.25);
  s.send({{90, TouchSample::Ended, 150, 250}});
  EXPECT_FALSE(scroll->isDecelerating());
  // The earlier 200 plus the 100 points this finger moved up.
  EXPECT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(UIScrollViewTest, ATouchOrASetOffsetStopsAGlideWhereItIs) {
  auto scroll = scrollView(3000);
  screen().drag({{150, 350}, {150, 250}, {150, 150}}, 0.3);
  advance(0.2);
  const double at = scroll->contentOffset().y;
  EXPECT_GT(at, 200);
  // The stopped offset is inside the edges and paging is off, so the lift has nothing to settle
  // and didEndDecelerating stays the last call.
  screen().tap({150, 200});
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
  // A tick that had survived the stop would move the content during this second.
  advance(1);
  EXPECT_EQ(scroll->contentOffset().y, at);

  screen().drag({{150, 350}, {150, 250}, {150, 150}}, 0.3);
  advance(0.2);
  scroll->setContentOffset({0, 1000});
  EXPECT_FALSE(scroll->isDecelerating());
  // Setting the offset stops the glide itself, so the delegate hears of the end without any touch.
  EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
  advance(1);
  EXPECT_EQ(scroll->contentOffset().y, 1000);
}

TEST_F(UIScrollViewTest, AtTheEdgesAGlideBouncesOrStopsAndAPulledEdgeSpringsBack) {
  struct Case {
    const char* name;
    bool bounces;
    double start;
    std::vector<Touchscreen::Point> path;
    // For "bounce", the finger leaves at 667 points per second with 100 points to go, and 70% of
    // that speed, about 466, is left at the edge. The spring b t e^(-t / 0.08) peaks at b * 0.08 /
    // e, about 13.7 points, hence 613.7. For "spring back" the pull itself is the furthest point.
    double furthest;  // the furthest offset seen the way the content moved, about
    double rest;
  } cases[] = {
      // 500 at the lift, flicked on past the end at 600 by 1 / 3 s of travel
      {"bounce", true, 300, {{150, 350}, {150, 250}, {150, 150}}, 613.7, 600},
      {"wall", false, 300, {{150, 350}, {150, 250}, {150, 150}}, 600, 600},
      // pulled down 100 points past the top (the content follows at half), held, let go
      {"spring back", true, 0, {{150, 100}, {150, 150}, {150, 200}, {150, 200}}, -50, 0},
  };
  for (const auto& c : cases) {
    // The recorder is shared by the cases, so each starts with an empty list.
    recorder_->calls.clear();
    auto scroll = scrollView(1000);  // rests between 0 and 600
    scroll->setBounces(c.bounces);
    scroll->setContentOffset({0, c.start});
    screen().drag(c.path, 0.3);
    EXPECT_TRUE(scroll->isDecelerating()) << c.name;
    // Even the bouncing glide announces the edge, not the overshoot or the unclamped 833.
    EXPECT_EQ(recorder_->target.y, c.rest) << c.name << ": the target is the rest";
    auto seen = glide(*scroll);
    // The content travels to larger offsets in the first two cases and to smaller ones in the
    // last, so the extreme is looked for on the matching side.
    const double furthest = c.rest > c.start ? *std::max_element(seen.begin(), seen.end())
                                             : *std::min_element(seen.begin(), seen.end());
    EXPECT_NEAR(furthest, c.furthest, 0.5) << c.name;
    EXPECT_FALSE(scroll->isDecelerating()) << c.name;
    EXPECT_EQ(scroll->contentOffset().y, c.rest) << c.name;
    EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating") << c.name;
    EXPECT_LT(seen.size(), 60u) << c.name << ": within a second";
    // Takes this view out of the window before the next case adds its own at the same place.
    scroll->removeFromSuperview();
  }
}

TEST_F(UIScrollViewTest, PinchZoomsWithinTheLimits) {
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 390, 400));
  window()->addSubview(scroll);
  auto content = std::make_shared<UIView>(CGRectMake(0, 0, 390, 400));
  scroll->addSubview(content);
  scroll->setContentSize({390, 400});
  auto r = std::make_shared<Recorder>();
  r->zoomView = content;
  scroll->setDelegate(r);
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  // The fingers go from 100 to 200 points apart, which doubles the scale from 1.
  screen().pinch({195, 200}, 100, 200);
  EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(780, 800));
  // (0 + 195) * 2 - 195 = 195, which is within the new range of 0 to 390, so the clamp leaves it
  // alone.
  EXPECT_NEAR(scroll->contentOffset().x, 195, 1e-6);  // the point under the fingers stays put
  EXPECT_EQ(r->calls.back(), "didEndZooming 20");
  // Five times the current scale of 2 would be 10; the maximum holds it at 3.
  screen().pinch({195, 200}, 50, 250);
  EXPECT_EQ(scroll->zoomScale(), 3);
  // Below the minimum, so it becomes 1, where the content fills the view exactly and its frame is
  // back at the origin.
  scroll->setZoomScale(0.2);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(content->frame(), CGRectMake(0, 0, 390, 400));
}

TEST_F(UIScrollViewTest, TableAsksOnlyForVisibleRowsAndReusesCells) {
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 390, 440));
  window()->addSubview(table);
  auto rows = std::make_shared<Rows>();
  auto r = std::make_shared<Recorder>();
  table->setDataSource(rows);
  table->setDelegate(r);
  table->layoutIfNeeded();
  EXPECT_EQ(rows->asked.size(), 10u);  // 440 / 44
  EXPECT_EQ(table->contentSize().height, 4400);
  // Cleared so that the next check sees only the rows requested because of the scroll.
  rows->asked.clear();
  table->setContentOffset({0, 220});  // five rows further
  table->layoutIfNeeded();
  // Rows 5 to 14 now show. Rows 5 to 9 kept their cells and were not asked for again.
  EXPECT_EQ(rows->asked, (std::vector<int64_t>{10, 11, 12, 13, 14}));
  EXPECT_EQ(rows->made, 10);  // the five that left were reused
  auto paths = table->indexPathsForVisibleRows();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths.front().row, 5);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 7})->textLabel()->text(), "Row 7");
  // Row 2 has scrolled off, so it has no cell to return.
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2}));

  screen().tap({100, 50});  // on screen 50 is content 270: row 6
  // 270 / 44 is 6.1, which falls in the seventh row, index 6. This checks that the tap is placed
  // in content coordinates.
  EXPECT_EQ(r->calls.back(), "select 6");
  EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 6}));

  table->scrollToRowAtIndexPath({0, 99}, UITableViewScrollPosition::Bottom, false);
  table->layoutIfNeeded();
  // The last row's lower edge meets the bottom of the view, which is also the maximum offset.
  EXPECT_EQ(table->contentOffset().y, 4400 - 440);
  EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 99);
  rows->count = 3;
  table->reloadData();
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  // The reload drops the selection as well as the old row count.
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(UIScrollViewTest, TableMakesCellsFromTheRegisteredFactoryAndReusesThemPrepared) {
  struct CountingCell : UITableViewCell {
    explicit CountingCell(int& prepared) : UITableViewCell(UITableViewCellStyle::Subtitle, ""), prepared_(prepared) {}
    // Counts the calls in the test's own variable, shared by all the cells, and still lets the
    // base class do its work.
    void prepareForReuse() override { ++prepared_, UITableViewCell::prepareForReuse(); }
    int& prepared_;
  };
  struct Registered : UITableViewDataSource {
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 100; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
      return t.dequeueReusableCellWithIdentifier("row", p);
    }
  };
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 390, 440));
  window()->addSubview(table);
  int made = 0, prepared = 0;
  // `made` rises only when the table calls the factory, so it separates new cells from pooled
  // ones.
  table->registerClass([&] { return ++made, std::make_shared<CountingCell>(prepared); }, "row");
  auto rows = std::make_shared<Registered>();
  table->setDataSource(rows);
  table->layoutIfNeeded();
  EXPECT_EQ(made, 10);
  // New cells are not prepared; only those taken from the pool are.
  EXPECT_EQ(prepared, 0);
  std::vector<NSIndexPath> found;
  for (const auto& cell : table->visibleCells()) {
    // The factory does not give the cell this identifier; it comes from the registration.
    EXPECT_EQ(cell->reuseIdentifier(), "row");
    if (auto path = table->indexPathForCell(*cell)) found.push_back(*path);
  }
  // Looking up each visible cell's path gives the same rows in the same order as asking the table
  // for its visible paths.
  EXPECT_EQ(found, table->indexPathsForVisibleRows());
  table->setContentOffset({0, 220});
  table->layoutIfNeeded();
  EXPECT_EQ(made, 10) << "the five rows that arrived took the five cells that left";
  EXPECT_EQ(prepared, 5);
  // Shares the identifier but was never in the table, so a lookup must go by the cell itself.
  UITableViewCell stranger(UITableViewCellStyle::Default, "row");
  EXPECT_FALSE(table->indexPathForCell(stranger));
  // This form, without an index path, gives null when the pool is empty instead of calling the
  // factory.
  EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("row")) << "every pooled cell is on screen again";
  // Without a registered factory, a default cell carrying the identifier.
  auto plain = table->dequeueReusableCellWithIdentifier("other", {0, 0});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->reuseIdentifier(), "other");
  // The default cell for "other" did not go through the factory registered for "row".
  EXPECT_EQ(made, 10);
}

TEST_F(UIScrollViewTest, NestedScrollViewsEachTakeTheDragsAlongTheirOwnAxis) {
  // A horizontal pager of three pages; its first page is a vertical list.
  auto pager = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
  window()->addSubview(pager);
  // Only the horizontal axis has range here, while the list inside it has only a vertical one, so
  // no drag suits both.
  pager->setContentSize({900, 400});
  pager->setPagingEnabled(true);
  auto pages = std::make_shared<Recorder>();
  pager->setDelegate(pages);
  auto list = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
  pager->addSubview(list);
  list->setContentSize({300, 1000});
  auto rows = std::make_shared<Recorder>();
  list->setDelegate(rows);

  screen().drag({{150, 300}, {150, 250}, {150, 200}}, 0.3);  // up
  advance(5);
  // The finger alone brings the list to 100, and the flick carries it further.
  EXPECT_GT(list->contentOffset().y, 90);
  EXPECT_EQ(pager->contentOffset(), CGPointMake(0, 0));
  EXPECT_EQ(rows->calls.front(), "willBeginDragging");
  EXPECT_TRUE(pages->calls.empty());

  rows->calls.clear();
  const CGPoint listOffset = list->contentOffset();
  // Moves 150 points sideways and 10 down, so it counts as horizontal. The list cannot scroll that
  // way, finds the pager above it that can, and declines the drag.
  screen().drag({{250, 200}, {200, 205}, {100, 210}}, 0.3);  // left, a little down
  advance(1);
  // Half a page at more than 300 points per second turns exactly one page.
  EXPECT_EQ(pager->contentOffset(), CGPointMake(300, 0));
  // The small downward part of the drag is lost on the pager and never reaches the list.
  EXPECT_EQ(list->contentOffset(), listOffset);
  EXPECT_EQ(pages->calls.front(), "willBeginDragging");
  EXPECT_TRUE(rows->calls.empty());

  // Alone, a scroll view still takes drags it cannot follow (its delegate hears them).
  auto alone = scrollView(300);
  recorder_->calls.clear();
  screen().drag({{250, 200}, {200, 200}, {100, 200}}, 0.3);
  // Content 300 high in a 400 high view has no range on either axis, so the drag begins and is
  // reported but both offsets stay pinned.
  EXPECT_EQ(alone->contentOffset(), CGPointMake(0, 0));
  EXPECT_EQ(recorder_->calls.front(), "willBeginDragging");
}
