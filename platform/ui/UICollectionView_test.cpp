#include "platform/ui/UICollectionView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {
class Items : public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  int64_t count = 60;
  std::vector<int64_t> asked, selected;
  int64_t numberOfItemsInSection(UICollectionView&, int64_t) override { return count; }
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& v, const NSIndexPath& p) override {
    asked.push_back(p.item());
    return v.dequeueReusableCellWithReuseIdentifier("item", p);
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
