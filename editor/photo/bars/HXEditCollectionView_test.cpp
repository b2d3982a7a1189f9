/*
 * Runs an HXEditCollectionView strip in a simulated window and checks its cells, layout numbers,
 * taps and scrolling. The fixture feeds the strip through its three callbacks, while one Listener
 * serves as delegate to both the strip and its tool cells and logs what reaches it in order. Tests
 * set the data sources and then call reloadData before they look at cells or frames. Touches are
 * given in window coordinates, frames in those of the inner collection view.
 */
#include "editor/photo/bars/HXEditCollectionView.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/HXEditCollectionViewDelegate.h"
#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/bars/HXToolCollectionViewCell.h"
#include "editor/photo/bars/HXToolCollectionViewCellDelegate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Being delegate of both strip and cells, it puts scroll calls and button clicks into one log, so
// a test can compare the whole sequence at once, including that nothing else was called.
class Listener : public HXEditCollectionViewDelegate, public HXToolCollectionViewCellDelegate {
 public:
  std::vector<std::string> calls;
  // While empty, the size question gets std::nullopt and the layout's own item size applies.
  std::optional<CGSize> size;
  // Lets a test choose whether a click flips the button's selected state or leaves it as it was.
  bool selectsButton = true;
  std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& p) override {
    // Widths grow by 10 per item so that each frame depends on its own answer: a size of 40 x 50
    // gives widths of 40, 50 and 60 for items 0, 1 and 2.
    return size ? std::optional(CGSizeMake(size->width + double(p.item()) * 10, size->height)) : std::nullopt;
  }
  // The comma expression logs the call first and then yields done, which tells the strip that the
  // optional method was answered.
  std::optional<Done> scrollViewWillBeginDragging(UIScrollView&) override { return calls.push_back("willBeginDragging"), done; }
  std::optional<Done> scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint*) override {
    return calls.push_back("willEndDragging"), done;
  }
  std::optional<Done> scrollViewDidEndDragging(UIScrollView&, bool) override { return calls.push_back("didEndDragging"), done; }
  std::optional<Done> scrollViewWillBeginDecelerating(UIScrollView&) override {
    return calls.push_back("willBeginDecelerating"), done;
  }
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView&) override {
    return calls.push_back("didEndDecelerating"), done;
  }
  void hx_edit_toolBar_buttonClick(HXToolCollectionViewCell& cell) override {
    calls.push_back("click " + std::to_string(cell.hx_button()->tag()));
    if (selectsButton) cell.hx_button()->setSelected(!cell.hx_button()->isSelected());
  }
};

std::shared_ptr<HXToolCollectionItem> tool(int64_t tag) {
  auto item = std::make_shared<HXToolCollectionItem>();
  item->setTag(tag);
  return item;
}

class HXEditCollectionViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The strip covers y 100 to 160 in the window, so touches at y 130 hit its vertical middle.
    strip = HXEditCollectionView::initWithFrame(CGRectMake(0, 100, 320, 60));
    window()->addSubview(strip);
    strip->setDelegate(listener);
    strip->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    strip->setItemSize({60, 60});
    strip->setMinimumLineSpacing(10);
    strip->setSectionInset(UIEdgeInsetsMake(0, 5, 0, 5));
    strip->registerClass([] { return HXToolCollectionViewCell::initWithFrame(); }, HXToolCollectionViewCell::identifier());
    // The configuring callback is stored by the strip, so it holds the listener weakly and locks
    // it for each cell.
    std::weak_ptr<Listener> weak = listener;
    strip->callbackCellIdentifier(
        [](const NSIndexPath&) { return std::string(HXToolCollectionViewCell::identifier()); },
        [weak](const NSIndexPath&, const HXEditCollectionView::Item& item, const std::shared_ptr<UICollectionViewCell>& cell) {
          auto tools = std::static_pointer_cast<HXToolCollectionViewCell>(cell);
          tools->setItem(std::static_pointer_cast<HXToolCollectionItem>(item));
          tools->setDelegate(weak.lock());
        },
        [this](const NSIndexPath& p, const HXEditCollectionView::Item&) { selected.push_back(p.item()); });
  }
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<HXEditCollectionView> strip;
  // Item numbers passed to the strip's selection callback, kept apart from the button clicks in
  // the listener's log.
  std::vector<int64_t> selected;
};
}  // namespace

TEST_F(HXEditCollectionViewTest, EmptySectionsGiveNoCells) {
  strip->reloadData();
  EXPECT_TRUE(strip->visibleCells().empty());
  strip->setDataSources({{}, {}});
  strip->reloadData();
  EXPECT_EQ(strip->collectionView()->numberOfSections(), 2);
  EXPECT_TRUE(strip->visibleCells().empty());
}

TEST_F(HXEditCollectionViewTest, FlowSettingsReadZeroWithAnotherLayout) {
  EXPECT_EQ(strip->itemSize(), CGSizeMake(60, 60));
  auto other = std::make_shared<UICollectionViewLayout>();
  strip->setCollectionViewLayout(other);
  EXPECT_EQ(strip->collectionViewLayout(), nullptr);
  // The inner view does hold the plain layout; the strip's own getter answers null because that
  // layout is not a flow layout.
  EXPECT_EQ(strip->collectionView()->collectionViewLayout(), other);
  EXPECT_EQ(strip->itemSize(), CGSizeZero);
  EXPECT_EQ(strip->minimumLineSpacing(), 0);
  EXPECT_EQ(strip->sectionInset(), UIEdgeInsets{});
  EXPECT_EQ(strip->scrollDirection(), UICollectionViewScrollDirection::Vertical);
  strip->setItemSize({10, 10});  // lost
  EXPECT_EQ(strip->itemSize(), CGSizeZero);
}

TEST_F(HXEditCollectionViewTest, OnlyTheDelegatesSizeIsUsedWithTheLayoutsSpacingAndInsets) {
  strip->setDataSources({{tool(1), tool(2), tool(4)}});
  strip->reloadData();
  // Inset 5 + width 60 + spacing 10 puts item 1 at x 75, and an item as tall as the strip starts
  // at y 0.
  EXPECT_EQ(strip->collectionView()->frameForItemAtIndexPath({0, 1}), CGRectMake(75, 0, 60, 60));
  listener->size = CGSizeMake(40, 50);
  strip->reloadData();
  auto inner = strip->collectionView();
  // Items 50 high are centred in the 60-point strip, hence y 5. The x values still use the
  // layout's inset and spacing: 5, then 5 + 40 + 10 = 55, then 55 + 50 + 10 = 115.
  EXPECT_EQ(inner->frameForItemAtIndexPath({0, 0}), CGRectMake(5, 5, 40, 50));
  EXPECT_EQ(inner->frameForItemAtIndexPath({0, 1}), CGRectMake(55, 5, 50, 50));  // 10 apart
  EXPECT_EQ(inner->frameForItemAtIndexPath({0, 2}), CGRectMake(115, 5, 60, 50));
}

TEST_F(HXEditCollectionViewTest, ATappedToolStaysSelectedAlsoWhenItsCellIsReused) {
  auto items = std::vector<HXEditCollectionView::Item>{};
  for (int64_t i = 0; i < 12; ++i) items.push_back(tool(int64_t(1) << i));
  strip->setDataSources({items});
  strip->reloadData();
  auto first = std::static_pointer_cast<HXToolCollectionViewCell>(strip->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->hx_button()->frame(), CGRectMake(0, 0, 60, 60));
  // Item 0 spans x 5 to 65 and window y 100 to 160, so this is its centre.
  Device::current().touchscreen().tap({35, 130});
  EXPECT_EQ(listener->calls, std::vector<std::string>{"click 1"});
  EXPECT_TRUE(std::static_pointer_cast<HXToolCollectionItem>(items[0])->isSelected());
  EXPECT_TRUE(selected.empty());  // the button keeps the tap from the strip's selection
  // Calls the selection method directly, because a touch on the cell would end at its button.
  strip->didSelectItemAtIndexPath(*strip->collectionView(), {0, 2});
  EXPECT_EQ(selected, std::vector<int64_t>{2});
  // Scroll item 0 off screen and back: whichever cell shows it is selected, the others not.
  strip->setContentOffset({600, 0});
  // Forces layout at once, so cells are reassigned before the next line inspects them.
  strip->collectionView()->layoutIfNeeded();
  for (auto& c : strip->visibleCells()) EXPECT_FALSE(std::static_pointer_cast<HXToolCollectionViewCell>(c)->hx_button()->isSelected());
  strip->setContentOffset({0, 0});
  strip->collectionView()->layoutIfNeeded();
  // Looks the cell up again, since item 0 may now be shown by a different cell object than first.
  auto again = std::static_pointer_cast<HXToolCollectionViewCell>(strip->cellForItemAtIndexPath({0, 0}));
  EXPECT_TRUE(again->hx_button()->isSelected());
  EXPECT_EQ(again->hx_button()->tag(), 1);
  // A delegate that leaves the button alone leaves the item as the button shows it.
  listener->selectsButton = false;
  // The listener logs this click without flipping the button, so the item must keep its selected
  // state rather than toggle by itself.
  Device::current().touchscreen().tap({35, 130});
  EXPECT_TRUE(std::static_pointer_cast<HXToolCollectionItem>(items[0])->isSelected());
}

TEST_F(HXEditCollectionViewTest, EveryScrollCallReachesTheDelegate) {
  std::vector<HXEditCollectionView::Item> items;
  for (int64_t i = 0; i < 12; ++i) items.push_back(tool(i));
  strip->setDataSources({items});
  strip->setPagingEnabled(true);
  EXPECT_TRUE(strip->collectionView()->isPagingEnabled());
  strip->reloadData();
  // A 200-point drag to the left crosses more than half of the 320-point page, so paging settles
  // on the second page, at offset 320.
  Device::current().touchscreen().drag({{300, 130}, {200, 130}, {100, 130}}, 0.3);
  // Lets the deceleration run out; its closing call comes only after the finger has lifted.
  advance(0.3);
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging",
                                                       "willBeginDecelerating", "didEndDecelerating"}));
  EXPECT_EQ(strip->contentOffset(), CGPointMake(320, 0));
}

TEST(HXToolCollectionViewCell, IdentifierIsTheClassName) {
  EXPECT_STREQ(HXToolCollectionViewCell::identifier(), "HXToolCollectionViewCell");
}
