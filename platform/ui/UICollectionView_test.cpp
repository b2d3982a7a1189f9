/*
 * Checks the flow layout alone against hand-computed frames, then a collection view in a window,
 * where a recording data source and delegate shows what the view asked for, in what order and at
 * which frames. The view tests attach the view and its data source and then call layoutIfNeeded,
 * so that frames and cells exist before they are read. Some recorders are cleared between steps,
 * so that the next expectation covers that step alone. Section answers and a hand-written layout
 * check that placement can be adjusted by the delegate or replaced whole.
 */
#include "platform/ui/UICollectionView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// One object plays both roles and records item numbers without their section, which is enough for
// the tests that use a single section.
class Items : public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  int64_t count = 60;
  std::vector<int64_t> asked, selected;
  std::vector<CGRect> framesWhenAsked;  // each cell's frame as the data source fills it
  int64_t numberOfItemsInSection(UICollectionView&, int64_t) override { return count; }
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& v, const NSIndexPath& p) override {
    asked.push_back(p.item());
    auto cell = v.dequeueReusableCellWithReuseIdentifier("item", p);
    // Read before the cell is returned, so it shows that the dequeue itself sets the frame, not a
    // later step of the layout pass.
    framesWhenAsked.push_back(cell->frame());
    return cell;
  }
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override {
    // The comma expression records the item first and then yields done as the answer.
    return selected.push_back(p.item()), done;
  }
};

class UICollectionViewTest : public UIKitFixture {};
}  // namespace

TEST_F(UICollectionViewTest, FlowLayoutPlacesItemsInSpreadLines) {
  UICollectionViewFlowLayout layout;
  layout.setItemSize({100, 50});
  layout.setMinimumInteritemSpacing(10);
  layout.setMinimumLineSpacing(5);
  layout.setSectionInset(UIEdgeInsetsMake(10, 10, 10, 10));
  // With a null size function the layout's own 100 by 50 applies; four items make two lines in the
  // first section, and one item makes a single line in the second.
  auto r = layout.layout({340, 500}, {4, 1}, nullptr);
  // 320 points of room: three items per line, spread 10 apart.
  ASSERT_EQ(r.frames[0].size(), 4u);
  EXPECT_EQ(r.frames[0][0], CGRectMake(10, 10, 100, 50));
  EXPECT_EQ(r.frames[0][2], CGRectMake(230, 10, 100, 50));
  EXPECT_EQ(r.frames[0][3], CGRectMake(10, 65, 100, 50));  // a short last line fills from the start
  // Section 0's lines end at 115 and its bottom inset at 125, so this one starts at 125 + 10 =
  // 135; x is 10 + (320 - 100) / 2 = 120.
  EXPECT_EQ(r.frames[1][0], CGRectMake(120, 135, 100, 50));  // a lone item of one line sits in the middle
  // The last line ends at 185 and the bottom inset adds 10; the width is that of the view.
  EXPECT_EQ(r.contentSize, CGSizeMake(340, 195));
  layout.setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  auto h = layout.layout({500, 120}, {3}, [](const NSIndexPath&) { return CGSizeMake(80, 40); });
  // The insets leave 100 points of height. Two items of 40 with the spacing of 10 need 90, and the
  // 10 left over widens the gap to 20, so the second starts at 10 + 40 + 20 = 70.
  EXPECT_EQ(h.frames[0][1], CGRectMake(10, 70, 80, 40));  // two to a column, spread over 100
  // The next column starts after the inset, one item's width and the line spacing: 10 + 80 + 5 =
  // 95.
  EXPECT_EQ(h.frames[0][2], CGRectMake(95, 10, 80, 40));
}

// The photo grid's shape: four columns that fit exactly inside content insets of 5.
TEST_F(UICollectionViewTest, ItemsLieInsideTheContentInsetsAndTheGridDoesNotScrollSideways) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  // Two insets and three gaps of 5 leave 295, so a side is 73.75, and four sides with three gaps
  // take exactly the 310 points inside the insets.
  const double side = (320 - 5 * 5) / 4.0;
  layout->setItemSize({side, side});
  layout->setMinimumInteritemSpacing(5);
  layout->setMinimumLineSpacing(5);
  auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 320, 400), layout);
  view->setContentInset(UIEdgeInsetsMake(5, 5, 5, 5));
  window()->addSubview(view);
  auto items = std::make_shared<Items>();
  items->count = 7;
  view->setDataSource(items);
  view->layoutIfNeeded();
  // Frames are in content coordinates, which leave the inset out: the first column is at 0, and
  // the margin shows only through the offset of -5.
  const double columns[] = {0, side + 5, 2 * (side + 5), 3 * (side + 5)};
  for (int64_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const CGRect f = view->frameForItemAtIndexPath({0, i});
    EXPECT_DOUBLE_EQ(f.origin.x, columns[i % 4]) << "the short last row keeps to the columns";
    EXPECT_DOUBLE_EQ(f.origin.y, double(i / 4) * (side + 5));
  }
  EXPECT_DOUBLE_EQ(view->contentSize().width, 310);
  // Both limits are -5: the minimum is minus the left inset, the maximum 310 + 5 - 320.
  EXPECT_DOUBLE_EQ(view->maximumContentOffset().x, view->minimumContentOffset().x) << "no sideways scroll";
  // The finger pulls 200 points to the left, and three seconds let any movement settle before the
  // offset is read.
  Device::current().touchscreen().drag({{250, 200}, {150, 200}, {50, 200}});
  advance(3);
  EXPECT_DOUBLE_EQ(view->contentOffset().x, -5) << "at rest with the left margin showing";
  // The inset changed later lays the items out again.
  view->setContentInset(UIEdgeInsetsMake(5, 15, 5, 15));
  view->layoutIfNeeded();
  // 320 less 15 on each side; four columns need 310 and no longer fit in one line.
  EXPECT_EQ(view->contentSize().width, 290);
}

TEST_F(UICollectionViewTest, OnlyVisibleItemsAreAskedForAndCellsAreReused) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setItemSize({100, 100});
  layout->setMinimumInteritemSpacing(0);
  layout->setMinimumLineSpacing(0);
  auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 300), layout);
  window()->addSubview(view);
  auto items = std::make_shared<Items>();
  view->setDataSource(items);
  view->setDelegate(items);
  view->layoutIfNeeded();
  // Three rows of three fill the 300-point square; 60 items make 20 rows of 100, hence the height
  // of 2000.
  EXPECT_EQ(items->asked.size(), 9u);
  EXPECT_EQ(view->contentSize().height, 2000);
  // Holding the cell keeps its address from going to a new object, so the pointer comparison below
  // can match only this very cell.
  auto first = view->cellForItemAtIndexPath({0, 0});
  items->asked.clear();
  view->setContentOffset({0, 100});
  view->layoutIfNeeded();
  // One row of scrolling brings in the fourth row alone; the rows still on screen keep their cells
  // and are not asked for again.
  EXPECT_EQ(items->asked, (std::vector<int64_t>{9, 10, 11}));
  EXPECT_FALSE(view->cellForItemAtIndexPath({0, 0}));
  bool reused = false;
  for (auto& c : view->visibleCells()) reused |= c == first;
  EXPECT_TRUE(reused);
  Device::current().touchscreen().tap({150, 50});  // content (150, 150): item 4
  EXPECT_EQ(items->selected, std::vector<int64_t>{4});
  view->scrollToItemAtIndexPath({0, 59}, UICollectionViewScrollPosition::Bottom, false);
  // The last row ends at 2000; set against the bottom of a 300-point view that gives 1700.
  EXPECT_EQ(view->contentOffset().y, 1700);
}

namespace {
// Answers the per-section questions for section 1 only, and records the cells that leave.
class SectionAnswers : public Items {
 public:
  // Each entry is section * 100 + item, so section 0 gives 0 and 1, while the first item of
  // section 1 would give 100.
  std::vector<int64_t> ended;
  std::optional<int64_t> numberOfSectionsInCollectionView(UICollectionView&) override { return 2; }
  std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, int64_t s) override {
    return s == 1 ? std::optional(UIEdgeInsetsMake(5, 0, 0, 0)) : std::nullopt;
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView&, int64_t s) override {
    return s == 1 ? std::optional(20.0) : std::nullopt;
  }
  std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView&, int64_t s) override {
    return s == 1 ? std::optional(CGSizeMake(0, 30)) : std::nullopt;
  }
  std::optional<Done> didEndDisplayingCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath& p) override {
    return ended.push_back(p.section * 100 + p.item()), done;
  }
};

// Puts every item in one column, 10 points apart, whatever the delegate says.
class ColumnLayout : public UICollectionViewLayout {
 public:
  Result layoutItems(CGSize viewSize, const std::vector<int64_t>& counts, const UICollectionViewLayoutQuestions&) const override {
    Result out;
    // Runs on through all sections without a reset, so a section continues where the one before
    // ended, and the final value is the content height.
    double y = 0;
    for (auto n : counts) {
      out.frames.emplace_back();
      for (int64_t i = 0; i < n; ++i, y += 10) out.frames.back().push_back(CGRectMake(0, y, viewSize.width, 10));
    }
    out.contentSize = {viewSize.width, y};
    return out;
  }
};
}  // namespace

TEST_F(UICollectionViewTest, DelegateSectionAnswersOverrideTheFlowLayoutsOwn) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setItemSize({300, 100});
  layout->setMinimumLineSpacing(0);
  auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 300), layout);
  window()->addSubview(view);
  auto items = std::make_shared<SectionAnswers>();
  items->count = 2;
  view->setDataSource(items);
  view->setDelegate(items);
  view->layoutIfNeeded();
  // Section 0 gets no answer and keeps the layout's own line spacing of 0, so its second item
  // follows directly.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 1}), CGRectMake(0, 100, 300, 100));
  // Section 1: a 30-point header, then its own inset of 5 and line spacing of 20.
  EXPECT_EQ(view->frameForItemAtIndexPath({1, 0}), CGRectMake(0, 235, 300, 100));
  // Section 0 ends at 200, so the item above starts at 200 + 30 + 5 = 235, and this one at 235 +
  // 100 + 20 = 355.
  EXPECT_EQ(view->frameForItemAtIndexPath({1, 1}), CGRectMake(0, 355, 300, 100));
  // The content is 455 high, so scrolling by hand would rest at 155 at most. The expectation needs
  // 240 to be kept as given: at 155 the item from 100 to 200 would still show.
  view->setContentOffset({0, 240});
  view->layoutIfNeeded();
  EXPECT_EQ(items->ended, (std::vector<int64_t>{0, 1}));  // section 0 left the screen
}

TEST_F(UICollectionViewTest, AnotherLayoutPlacesTheItems) {
  auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 300), nullptr);
  window()->addSubview(view);
  auto items = std::make_shared<Items>();
  items->count = 3;
  view->setDataSource(items);
  view->layoutIfNeeded();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}).size, CGSizeMake(50, 50));  // the default flow layout
  // Nothing is invalidated by hand here: the swap itself must make the next pass place the items
  // again.
  view->setCollectionViewLayout(std::make_shared<ColumnLayout>());
  view->layoutIfNeeded();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}), CGRectMake(0, 20, 300, 10));
  EXPECT_EQ(view->contentSize(), CGSizeMake(300, 30));
}

TEST_F(UICollectionViewTest, CellsAreHandedOutAtTheirItemsFrame) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setItemSize({100, 60});
  layout->setMinimumInteritemSpacing(0);
  auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 300), layout);
  window()->addSubview(view);
  auto items = std::make_shared<Items>();
  items->count = 4;
  view->setDataSource(items);
  view->layoutIfNeeded();
  ASSERT_EQ(items->framesWhenAsked.size(), 4u);
  EXPECT_EQ(items->framesWhenAsked[1], CGRectMake(100, 0, 100, 60));
  // The line height of 60 and the untouched default line spacing of 10 give 70.
  EXPECT_EQ(items->framesWhenAsked[3], CGRectMake(0, 70, 100, 60));  // the last line from the start
  // A pooled cell too.
  layout->setItemSize({50, 50});
  items->framesWhenAsked.clear();
  // setItemSize only stores the size, so the reload has to bring it in. No layout pass is run
  // before the checks, so the cells must be asked for during this call.
  view->reloadData();
  ASSERT_FALSE(items->framesWhenAsked.empty());
  EXPECT_EQ(items->framesWhenAsked[1].size, CGSizeMake(50, 50));
}

