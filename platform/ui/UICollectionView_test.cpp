#include "platform/ui/UICollectionView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {
class Items : public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  int64_t count = 60;
  std::vector<int64_t> asked, selected;
  std::vector<CGRect> framesWhenAsked;  // each cell's frame as the data source fills it
  int64_t numberOfItemsInSection(UICollectionView&, int64_t) override { return count; }
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& v, const NSIndexPath& p) override {
    asked.push_back(p.item());
    auto cell = v.dequeueReusableCellWithReuseIdentifier("item", p);
    framesWhenAsked.push_back(cell->frame());
    return cell;
  }
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override {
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
  auto r = layout.layout({340, 500}, {4, 1}, nullptr);
  // 320 points of room: three items per line, spread 10 apart.
  ASSERT_EQ(r.frames[0].size(), 4u);
  EXPECT_EQ(r.frames[0][0], CGRectMake(10, 10, 100, 50));
  EXPECT_EQ(r.frames[0][2], CGRectMake(230, 10, 100, 50));
  EXPECT_EQ(r.frames[0][3], CGRectMake(120, 65, 100, 50));  // a lone item sits in the middle
  EXPECT_EQ(r.frames[1][0], CGRectMake(120, 135, 100, 50));  // after the insets of both sections
  EXPECT_EQ(r.contentSize, CGSizeMake(340, 195));
  layout.setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  auto h = layout.layout({500, 120}, {3}, [](const NSIndexPath&) { return CGSizeMake(80, 40); });
  EXPECT_EQ(h.frames[0][1], CGRectMake(10, 70, 80, 40));  // two to a column, spread over 100
  EXPECT_EQ(h.frames[0][2], CGRectMake(95, 40, 80, 40));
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
  EXPECT_EQ(items->asked.size(), 9u);
  EXPECT_EQ(view->contentSize().height, 2000);
  auto first = view->cellForItemAtIndexPath({0, 0});
  items->asked.clear();
  view->setContentOffset({0, 100});
  view->layoutIfNeeded();
  EXPECT_EQ(items->asked, (std::vector<int64_t>{9, 10, 11}));
  EXPECT_FALSE(view->cellForItemAtIndexPath({0, 0}));
  bool reused = false;
  for (auto& c : view->visibleCells()) reused |= c == first;
  EXPECT_TRUE(reused);
  Device::current().touchscreen().tap({150, 50});  // content (150, 150): item 4
  EXPECT_EQ(items->selected, std::vector<int64_t>{4});
  view->scrollToItemAtIndexPath({0, 59}, UICollectionViewScrollPosition::Bottom, false);
  EXPECT_EQ(view->contentOffset().y, 1700);
}

namespace {
// Answers the per-section questions for section 1 only, and records the cells that leave.
class SectionAnswers : public Items {
 public:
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
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 1}), CGRectMake(0, 100, 300, 100));
  // Section 1: a 30-point header, then its own inset of 5 and line spacing of 20.
  EXPECT_EQ(view->frameForItemAtIndexPath({1, 0}), CGRectMake(0, 235, 300, 100));
  EXPECT_EQ(view->frameForItemAtIndexPath({1, 1}), CGRectMake(0, 355, 300, 100));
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
  EXPECT_EQ(items->framesWhenAsked[3], CGRectMake(100, 70, 100, 60));  // a lone item in the middle
  // A pooled cell too.
  layout->setItemSize({50, 50});
  items->framesWhenAsked.clear();
  view->reloadData();
  ASSERT_FALSE(items->framesWhenAsked.empty());
  EXPECT_EQ(items->framesWhenAsked[1].size, CGSizeMake(50, 50));
}

