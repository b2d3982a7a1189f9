/*
 * Tests the bar in a window, with one Source serving as both its data source and its delegate. The
 * fixture's show() places the bar and runs until idle, so a test starts with its first thumbnails
 * answered. Source counts the requests per effect and can be told to answer null at first, which
 * makes repeated requests visible. The tests cover selection at creation and by tap, centring,
 * missing and late thumbnails, the rendered strip, the size of the small picture and a bar that
 * goes away with requests pending.
 */
#include "editor/photo/filters/YRFilterBar.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/YRFilterBarCell.h"
#include "editor/photo/filters/YRFilterBarDataSource.h"
#include "editor/photo/filters/YRFilterBarDelegate.h"
#include "editor/photo/filters/YRFilterBarSmallImage.h"
#include "editor/photo/filters/YRFilterModel.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
const std::vector<int64_t> kAllTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A picture of four coloured bands, so each effect's thumbnail looks different.
std::shared_ptr<UIImage> bands(int w, int h) {
  const std::array<std::array<uint8_t, 4>, 4> colours = {
      {{220, 60, 40, 255}, {240, 200, 40, 255}, {40, 160, 90, 255}, {40, 90, 220, 255}}};
  std::vector<uint8_t> px;
  // x * 4 / w picks the band: at a width of 400, x = 99 gives 0, x = 100 gives 1 and x = 399 gives
  // 3, so the index stays within the four colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), colours[size_t(x * 4 / w)].begin(), colours[size_t(x * 4 / w)].end());
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Answers as the editors do: the effect on a small copy of the picture, the effect's name.
struct Source : YRFilterBarDataSource, YRFilterBarDelegate {
  // 400 by 300 at scale 1 becomes 100 by 75, just the size of the picture area in a cell 100 high.
  std::shared_ptr<UIImage> small = YRFilterBarSmallImage(bands(400, 300), 1);
  std::mutex mutex;
  std::map<int64_t, int> asked;         // guarded by mutex: the bar asks on its queue
  std::map<int64_t, int> unanswerable;  // guarded by mutex: answers still to give as null
  std::vector<int64_t> selected;
  std::vector<std::shared_ptr<UIImage>> selectedImages;

  std::optional<std::shared_ptr<UIImage>> yr_async_filterBarImageForEffectType(HXFilterEffectType type) override {
    std::lock_guard lock(mutex);
    ++asked[type];
    // Looking up an effect that no test has set creates a count of 0, so it is answered normally.
    if (unanswerable[type] > 0) {
      --unanswerable[type];
      // An answer holding a null picture, unlike std::nullopt, which the bar drops on its queue.
      return std::shared_ptr<UIImage>();
    }
    return HXFilterImageForEffectType(small, type);
  }
  std::optional<std::string> yr_filterBarNameForEffectType(HXFilterEffectType type) override {
    return HXFilterNameForEffectType(type);
  }
  std::optional<Done> yr_filterBar(YRFilterBar&, const std::shared_ptr<UIImage>& image, HXFilterEffectType type) override {
    selected.push_back(type);
    selectedImages.push_back(image);
    return done;
  }
  // Takes the lock because the bar's queue may still be counting.
  int timesAsked(int64_t type) {
    std::lock_guard lock(mutex);
    return asked[type];
  }
};

class YRFilterBarTest : public UIKitFixture {
 protected:
  // A bar along the bottom of the screen, as the editors place it.
  std::shared_ptr<YRFilterBar> show(HXFilterEffectType type, const std::vector<int64_t>& types = kAllTypes,
                                    double height = 134) {
    // The default height of 134 leaves cells 100 high above the bottom inset of 34.
    const CGRect screen = window()->bounds();
    auto bar = YRFilterBar::initWithFrame(CGRectMake(0, screen.size.height - height, screen.size.width, height), type, types);
    bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.85));
    // Colours and data source are set before the bar joins the window: the first layout configures
    // the cells, which would otherwise take the default colours and request no thumbnails.
    bar->setDefaultColor(UIColor::whiteColor());
    bar->setSelectColor(UIColor::colorWithRed(1, 0.6, 0, 1));
    bar->setDataSource(source);
    bar->setDelegate(source);
    window()->addSubview(bar);
    runUntilIdle();
    return bar;
  }
  static std::shared_ptr<YRFilterBarCell> cellAt(YRFilterBar& bar, int64_t row) {
    return std::dynamic_pointer_cast<YRFilterBarCell>(bar.collectionView()->cellForItemAtIndexPath({0, row}));
  }
  static void tap(const UIView& view) {
    auto [x, y] = screenPointOf(view);
    Device::current().touchscreen().tap({x, y});
    runUntilIdle();
  }
  static void scrollTo(YRFilterBar& bar, double x) {
    auto strip = bar.collectionView();
    strip->setContentOffset({x, 0});
    // Lays out at once without running the queues, so a test can reuse cells while their requests
    // are still pending.
    strip->layoutIfNeeded();
  }

  // The bar refers to it weakly, so the fixture keeps it alive for the whole test.
  std::shared_ptr<Source> source = std::make_shared<Source>();
};
}  // namespace

TEST_F(YRFilterBarTest, TheDefaultTypeIsSelectedElseTheFirst) {
  struct Case {
    HXFilterEffectType type;
    std::vector<int64_t> types;
    std::optional<int64_t> selected;  // the selected model's effect type
  };
  // 404 is in no list and falls back to the first type, the repeated 3 shows which duplicate is
  // chosen, and an empty list selects nothing.
  for (const auto& c : {Case{5, kAllTypes, 5}, Case{404, kAllTypes, 0}, Case{12, kAllTypes, 12}, Case{3, {3, 7, 3}, 3},
                        Case{4, {}, std::nullopt}}) {
    // No window or data source is needed, since the selection is made on creation.
    auto bar = YRFilterBar::initWithFrame(CGRectMake(0, 0, 390, 100), c.type, c.types);
    EXPECT_EQ(bar->list().size(), c.types.size());
    EXPECT_EQ(bar->defalutEffectType(), c.type);
    auto model = bar->selectModel();
    EXPECT_EQ(model ? std::optional(model->effectType) : std::nullopt, c.selected) << c.type;
    if (c.types == std::vector<int64_t>{3, 7, 3}) {
      EXPECT_EQ(model, bar->list()[2]);  // the last match
    }
  }
}

TEST_F(YRFilterBarTest, OpensWithTheSelectedCellCentredAndTheStripAboveTheInset) {
  auto bar = show(5);
  EXPECT_EQ(bar->serialQueue()->label(), "com.YRFilterBar.SerialQueue");
  EXPECT_EQ(bar->safeAreaInsets().bottom, 34);
  EXPECT_EQ(bar->backgroundView()->frame(), CGRectMake(0, 0, 390, 100));
  EXPECT_EQ(bar->collectionView()->frame(), CGRectMake(0, 0, 390, 100));
  EXPECT_EQ(bar->cellSize(), CGSizeMake(100, 100));
  EXPECT_EQ(bar->collectionView()->contentSize(), CGSizeMake(1310, 100));  // 13 cells and the insets of 5
  auto strip = bar->collectionView();
  auto sixth = strip->frameForItemAtIndexPath({0, 5});
  // The left inset of 5 and five cells of 100 put the sixth at 505.
  EXPECT_EQ(sixth, CGRectMake(505, 0, 100, 100));
  // The cell's middle is 555 and half the strip's width is 195, so the offset is 360, well short
  // of the end at 920.
  EXPECT_EQ(strip->contentOffset().x, CGRectGetMidX(sixth) - 195);  // centred

  auto cell = cellAt(*bar, 5);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->showImgView()->frame(), CGRectMake(0, 0, 100, 75));
  EXPECT_EQ(cell->bottomLab()->frame(), CGRectMake(2.5, 75, 95, 25));
  EXPECT_EQ(cell->showImgView()->layer()->borderWidth(), 2.5);
  EXPECT_EQ(cell->bottomLab()->text(), "Mono");
  EXPECT_EQ(cell->bottomLab()->textColor(), bar->selectColor());
  EXPECT_EQ(cell->showImgView()->layer()->borderColor(), bar->selectColor());
  EXPECT_EQ(cell->showImgView()->image(), bar->list()[5]->image);
  // Checked as well because two null images would pass the comparison above.
  ASSERT_TRUE(bar->list()[5]->image);
  auto other = cellAt(*bar, 4);
  EXPECT_EQ(other->bottomLab()->textColor(), bar->defaultColor());
  EXPECT_EQ(other->showImgView()->layer()->borderColor(), bar->defaultColor());

  tap(*cell);  // the selected cell: nothing happens
  EXPECT_TRUE(source->selected.empty());
  EXPECT_EQ(bar->selectModel(), bar->list()[5]);
}

TEST_F(YRFilterBarTest, ATapSelectsTheCellCentresItAndTellsTheDelegate) {
  auto bar = show(5);
  // With the strip at 360 this cell starts at 245 on the screen, so it can be tapped without
  // scrolling.
  auto seventh = cellAt(*bar, 6);
  tap(*seventh);
  EXPECT_EQ(source->selected, std::vector<int64_t>{6});
  EXPECT_EQ(source->selectedImages.at(0), bar->list()[6]->image);
  EXPECT_EQ(bar->selectModel(), bar->list()[6]);
  // The centring after a tap is animated, so time must pass before the offset settles at 655 - 195
  // = 460.
  advance(0.5);
  auto strip = bar->collectionView();
  EXPECT_EQ(strip->contentOffset().x, CGRectGetMidX(strip->frameForItemAtIndexPath({0, 6})) - 195);
  EXPECT_EQ(cellAt(*bar, 6)->bottomLab()->textColor(), bar->selectColor());
  // The cell that lost the selection must have been reloaded too.
  EXPECT_EQ(cellAt(*bar, 5)->bottomLab()->textColor(), bar->defaultColor());
  // Tapping the selected cell again must not tell the delegate a second time.
  tap(*cellAt(*bar, 6));
  EXPECT_EQ(source->selected.size(), 1u);
}

TEST_F(YRFilterBarTest, AThumbnailStillMissingIsAskedForAgainWhenItsCellShowsAgain) {
  source->unanswerable[1] = 1;  // the first answer for effect 1 is no picture
  // Centring the first cell would need a negative offset, so the strip rests at its start with
  // effects 0 to 3 in view.
  auto bar = show(0);
  EXPECT_EQ(source->timesAsked(1), 1);
  EXPECT_FALSE(bar->list()[1]->image);
  EXPECT_EQ(source->timesAsked(2), 1);
  // 920 is the far end, the content's 1310 less the width of 390. Effect 1 leaves the view there,
  // and scrolling back configures a cell for it anew.
  scrollTo(*bar, 920);
  runUntilIdle();
  scrollTo(*bar, 0);
  runUntilIdle();
  // The null answer left the model without an image, so the second showing asked again.
  EXPECT_EQ(source->timesAsked(1), 2);
  EXPECT_TRUE(bar->list()[1]->image);
  EXPECT_EQ(cellAt(*bar, 1)->showImgView()->image(), bar->list()[1]->image);
  EXPECT_EQ(source->timesAsked(2), 1);  // it had its thumbnail
}

// Thumbnails asked for by cells that were reused before the answers came stay with their
// models: every cell shows its own model's thumbnail and title after fast scrolling.
TEST_F(YRFilterBarTest, ALateThumbnailGoesToItsModelNotToTheReusedCell) {
  auto bar = show(0);
  scrollTo(*bar, 920);  // the four cells are reused for effects 9 to 12, which are asked for
  scrollTo(*bar, 0);    // and back before any answer came: they show effects 0 to 3 again
  runUntilIdle();
  // Each answer is kept in its model although the cell that asked now shows another one.
  for (int64_t row = 9; row <= 12; ++row) EXPECT_TRUE(bar->list()[size_t(row)]->image) << row;
  auto strip = bar->collectionView();
  // Cells starting at 5, 105, 205 and 305 fall within the width of 390, the last of them only in
  // part.
  ASSERT_EQ(strip->visibleCells().size(), 4u);
  for (const auto& path : strip->indexPathsForVisibleItems()) {
    auto cell = cellAt(*bar, path.row);
    const auto& model = bar->list()[size_t(path.row)];
    EXPECT_EQ(cell->model(), model) << path.row;
    EXPECT_EQ(cell->showImgView()->image(), model->image) << path.row;
    EXPECT_EQ(cell->bottomLab()->text(), *model->name) << path.row;
  }
  // Effect 9 was shown once and so asked for once.
  EXPECT_EQ(source->timesAsked(9), 1);
}

TEST_F(YRFilterBarTest, TheStripOfThumbnailsAndTitlesRendersAsTheReference) {
  auto bar = show(5);
  auto shot = UIViewRenderer::renderView(*bar, 1);
  // Less than 0.2 percent of the picture may differ from the reference.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/filter-bar.png", 8), 0.002);
}

TEST_F(YRFilterBarTest, TheSmallImageIsAtMostAHundredPointsAtScreenScale) {
  struct Case {
    int w, h;
    double scale;
    int expectW, expectH;
  };
  // At scale 3 the limit is 300 wide, so 4000 by 3000 gives 300 by 225. 1200 by 800 at scale 2
  // gives a height of 133.3, cut to 133. A picture 50 wide is under the limit and keeps its size.
  // 30000 by 20 would be 0.2 high and is raised to 1.
  for (const auto& c : {Case{4000, 3000, 3, 300, 225}, Case{1200, 800, 2, 200, 133}, Case{50, 40, 3, 50, 40},
                        Case{30000, 20, 3, 300, 1}}) {
    std::vector<uint8_t> px(size_t(c.w) * size_t(c.h) * 4, 200);
    auto small = YRFilterBarSmallImage(UIImage::imageWithCGImage(CGImage::withPixels(c.w, c.h, std::move(px))), c.scale);
    ASSERT_TRUE(small) << c.w;
    EXPECT_EQ(small->CGImage()->width(), c.expectW) << c.w;
    EXPECT_EQ(small->CGImage()->height(), c.expectH) << c.w;
    EXPECT_EQ(small->scale(), 1);
  }
  EXPECT_FALSE(YRFilterBarSmallImage(nullptr, 3));
}

TEST_F(YRFilterBarTest, AnswersForABarThatWentAwayAreDropped) {
  std::weak_ptr<YRFilterBar> gone;
  {
    auto bar = YRFilterBar::initWithFrame(CGRectMake(0, 0, 390, 100), 0, kAllTypes);
    bar->setDataSource(source);
    window()->addSubview(bar);
    // Layout configures the visible cells, which queues their requests before the bar is dropped.
    bar->layoutIfNeeded();
    gone = bar;
    bar->removeFromSuperview();
  }
  // Holds only because the queued requests refer to the bar weakly; a strong reference would keep
  // it alive until they had run.
  EXPECT_TRUE(gone.expired());
  runUntilIdle();  // the thumbnails asked for still come, and go nowhere
  // The fixture still owns the data source, so the waiting request reaches it even without the
  // bar.
  EXPECT_EQ(source->timesAsked(0), 1);
}
