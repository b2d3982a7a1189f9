/*
 * Keeps a tab bar and a paged sticker view in step through one shared fact, the selected title
 * model, from which the tab index is looked up when needed. Filling replaces the models, selects
 * the first tab and builds the sub-views once; later fills reload them. Control then runs both
 * ways: a tapped tab moves the pages, and dragged pages move the selection and fade the titles.
 * The stopAnimation_ flag separates the two, so that offsets set by layout or a tab change are not
 * taken for a swipe.
 */
#include "editor/photo/stickers/YRStickerDisplayView.h"

#include <algorithm>
#include <cmath>

#include "editor/photo/stickers/YRCollectionViewCell.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRTitleCollectionViewCell.h"
#include "platform/foundation/MainThreadCheck.h"

std::shared_ptr<YRStickerDisplayView> YRStickerDisplayView::initWithFrame(const CGRect& frame) {
  return std::make_shared<YRStickerDisplayView>(frame);
}

YRStickerDisplayView::YRStickerDisplayView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::blackColor());
}

void YRStickerDisplayView::setTitles(const std::vector<std::string>& titles,
                                     const std::vector<std::vector<HXStickerSource>>& contents) {
  VEXO_DCHECK_MAIN_THREAD();
  titles_.clear();
  // New models are made on every fill, so model pointers kept from before no longer match a tab.
  for (const auto& title : titles) titles_.push_back(YRCollectionViewTitleModel::initWithTitle(title));
  contents_.clear();
  for (const auto& tab : contents) {
    std::vector<std::shared_ptr<YRStickerContent>> stickers;
    for (const auto& source : tab) stickers.push_back(YRStickerContent::stickerContentWithContent(source));
    contents_.push_back(std::move(stickers));
  }
  filled();
}

void YRStickerDisplayView::setCacheData(const std::any& cache) {
  // The pointer form of any_cast gives null for another type instead of throwing, so a foreign
  // value leaves the tabs untouched.
  if (const auto* dictionary = std::any_cast<YRStickerDisplayCache>(&cache)) setCacheData(*dictionary);
}

void YRStickerDisplayView::setCacheData(const YRStickerDisplayCache& cache) {
  VEXO_DCHECK_MAIN_THREAD();
  titles_.clear();
  // A missing key is replaced by an empty list, so restoring always starts from cleared tabs and
  // never mixes old ones with new.
  for (const auto& form : cache.yr_local_title_key.value_or(std::vector<YRCollectionViewTitleModelCacheForm>{}))
    titles_.push_back(YRCollectionViewTitleModel::initWithDictionary(form));
  contents_.clear();
  for (const auto& tab : cache.yr_local_content_key.value_or(std::vector<std::vector<YRStickerContentCacheForm>>{})) {
    std::vector<std::shared_ptr<YRStickerContent>> stickers;
    for (const auto& form : tab) stickers.push_back(YRStickerContent::initWithDictionary(form));
    contents_.push_back(std::move(stickers));
  }
  filled();
}

void YRStickerDisplayView::filled() {
  // The selection must be renewed before the reload below, because the title cells compare their
  // model with it when they are drawn.
  selectTitleMoel_ = titles_.empty() ? nullptr : titles_.front();
  // Building needs a first title to measure, so an empty fill must stop here.
  if (titles_.empty()) return;
  if (!built_) {
    _initSubViews();
  } else {
    // Filled again: the views show the new tabs.
    if (auto tabs = titleCollectionView()) tabs->reloadData();
    if (auto pages = collectionView()) pages->reloadData();
  }
  // The layout pass puts the pages at the selected tab, which is the first one after a fill.
  setNeedsLayout();
}

YRStickerDisplayCache YRStickerDisplayView::cacheData() {
  YRStickerDisplayCache cache;
  // Both keys are created even when there are no tabs, so the cache then holds empty lists rather
  // than missing ones.
  cache.yr_local_title_key.emplace();
  for (const auto& title : titles_) cache.yr_local_title_key->push_back(title->dictionary());
  cache.yr_local_content_key.emplace();
  for (const auto& tab : contents_) {
    std::vector<YRStickerContentCacheForm> forms;
    // Not a pure read: dictionary() sets a sticker that is downloading back to state 0, so taking
    // the cache affects the stickers on display.
    for (const auto& sticker : tab) forms.push_back(sticker->dictionary());
    cache.yr_local_content_key->push_back(std::move(forms));
  }
  return cache;
}

// These accessors pass straight through to the shared configuration, so a change made on one
// display view is seen by others too. The setters here request no reload or layout.
UIColor YRStickerDisplayView::selectTitleColor() const { return YRConfigTool::shareInstance()->selectTitleColor(); }
void YRStickerDisplayView::setSelectTitleColor(std::optional<UIColor> color) {
  YRConfigTool::shareInstance()->setSelectTitleColor(color);
}
UIColor YRStickerDisplayView::normalTitleColor() const { return YRConfigTool::shareInstance()->normalTitleColor(); }
void YRStickerDisplayView::setNormalTitleColor(std::optional<UIColor> color) {
  YRConfigTool::shareInstance()->setNormalTitleColor(color);
}
CGSize YRStickerDisplayView::itemSize() const { return YRConfigTool::shareInstance()->itemSize(); }
void YRStickerDisplayView::setItemSize(CGSize size) { YRConfigTool::shareInstance()->setItemSize(size); }
double YRStickerDisplayView::itemMargin() const { return YRConfigTool::shareInstance()->itemMargin(); }
void YRStickerDisplayView::setItemMargin(double margin) { YRConfigTool::shareInstance()->setItemMargin(margin); }
std::shared_ptr<UIImage> YRStickerDisplayView::normalImage() const {
  return YRConfigTool::shareInstance()->normalImage();
}
void YRStickerDisplayView::setNormalImage(std::shared_ptr<UIImage> image) {
  YRConfigTool::shareInstance()->setNormalImage(std::move(image));
}
std::shared_ptr<UIImage> YRStickerDisplayView::failureImage() const {
  return YRConfigTool::shareInstance()->failureImage();
}
void YRStickerDisplayView::setFailureImage(std::shared_ptr<UIImage> image) {
  YRConfigTool::shareInstance()->setFailureImage(std::move(image));
}

// Finds the tab by comparing model pointers, not title text. The result is -1 when nothing is
// selected or the selected model is no longer among the tabs; callers either clamp it to 0 or give
// up.
int64_t YRStickerDisplayView::selectedIndex() const {
  const auto it = std::find(titles_.begin(), titles_.end(), selectTitleMoel_);
  return it == titles_.end() ? -1 : int64_t(it - titles_.begin());
}

void YRStickerDisplayView::_initSubViews() {
  // Set once and not cleared here, so later fills reload these views instead of adding a second
  // set.
  built_ = true;
  auto self = selfAs<YRStickerDisplayView>();
  auto tabLayout = std::make_shared<UICollectionViewFlowLayout>();
  tabLayout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  tabLayout->setMinimumInteritemSpacing(15);
  tabLayout->setSectionInset(UIEdgeInsetsMake(15, 15, 15, 15));
  auto tabs = std::make_shared<UICollectionView>(
      CGRectMake(0, 0, bounds().size.width, titles_.front()->size().height + 30), tabLayout);
  tabs->setShowsHorizontalScrollIndicator(false);
  tabs->setShowsVerticalScrollIndicator(false);
  tabs->setBackgroundColor(UIColor::clearColor());
  tabs->setDelegate(self);
  tabs->setDataSource(self);
  tabs->registerClass([] { return YRTitleCollectionViewCell::initWithFrame(CGRectZero); },
                      YRTitleCollectionViewCell::identifier());
  addSubview(tabs);
  // The field is a weak pointer; the view hierarchy keeps the bar alive. The same goes for the
  // line and the pages, which is why their getters can return null and are tested before use.
  titleCollectionView_ = tabs;

  auto line = std::make_shared<UIView>(CGRectMake(0, 0, tabs->bounds().size.width, 0.3));
  line->setBackgroundColor(UIColor::colorWithWhite(1, 0.8));
  addSubview(line);
  lineView_ = line;

  auto pageLayout = std::make_shared<UICollectionViewFlowLayout>();
  pageLayout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  // With no gaps, page i starts at exactly i times the page width. The offset set in layout and
  // the division in scrollViewDidScroll both depend on that.
  pageLayout->setMinimumLineSpacing(0);
  pageLayout->setMinimumInteritemSpacing(0);
  // The empty frame also serves as a mark: the layout code takes it to mean that the pages have
  // not been placed yet.
  auto pages = std::make_shared<UICollectionView>(CGRectZero, pageLayout);
  pages->setPagingEnabled(true);
  pages->setShowsHorizontalScrollIndicator(false);
  pages->setShowsVerticalScrollIndicator(false);
  pages->setBackgroundColor(UIColor::clearColor());
  pages->setPrefetchingEnabled(false);
  pages->setDelegate(self);
  pages->setDataSource(self);
  pages->registerClass([] { return YRCollectionViewCell::initWithFrame(CGRectZero); },
                       YRCollectionViewCell::identifier());
  addSubview(pages);
  collectionView_ = pages;
}

void YRStickerDisplayView::layoutSubviews() {
  UIView::layoutSubviews();
  _customLayoutSubviews();
}

void YRStickerDisplayView::_customLayoutSubviews() {
  // Must come before any frame or offset changes. Those can report scrolling, and
  // scrollViewDidScroll would otherwise pick a new tab from a half-finished layout.
  stopAnimation_ = true;
  // Read before the pages are resized, so the same tab can be restored at the new width. With no
  // selection, -1 becomes 0.
  const int64_t i = std::max<int64_t>(0, selectedIndex());
  auto tabs = titleCollectionView();
  auto line = lineView();
  auto pages = collectionView();
  // Until the first fill has built the sub-views there is nothing to place.
  if (!tabs || !line || !pages) return;
  CGRect tabFrame = tabs->frame();
  tabFrame.size.width = bounds().size.width;
  tabs->setFrame(tabFrame);
  tabs->collectionViewLayout()->invalidateLayout();

  CGRect lineFrame = line->frame();
  lineFrame.origin.y = CGRectGetMaxY(tabFrame);
  lineFrame.size.width = tabFrame.size.width;
  line->setFrame(lineFrame);

  const double top = CGRectGetMaxY(lineFrame);
  CGRect pageFrame = pages->frame();
  if (pageFrame == CGRectZero) pageFrame.origin = CGPointMake(0, top);
  // The height is held at 0 or more, since a view shorter than the bar and line would give a
  // negative one. A view 300 high with the pages from 50.3 leaves 249.7.
  pageFrame.size = CGSizeMake(bounds().size.width, std::max(0.0, bounds().size.height - top));
  pages->setFrame(pageFrame);
  if (auto flow = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(pages->collectionViewLayout()))
    flow->setItemSize(pageFrame.size);
  pages->setContentSize(CGSizeMake(pageFrame.size.width * double(titles_.size()), 0));
  pages->collectionViewLayout()->invalidateLayout();
  // Realigns the pages after a width change: tab 2 sits at offset 750 when pages are 375 wide, and
  // at 1334 when they are 667 wide.
  if (!titles_.empty()) pages->setContentOffset(CGPointMake(pageFrame.size.width * double(i), 0), false);
}

// Both collection views get one item per title, so the titles decide the number of pages even if
// the sticker lists are fewer.
int64_t YRStickerDisplayView::numberOfItemsInSection(UICollectionView&, int64_t) { return int64_t(titles_.size()); }

std::shared_ptr<UICollectionViewCell> YRStickerDisplayView::cellForItemAtIndexPath(UICollectionView& view,
                                                                                   const NSIndexPath& path) {
  // A negative row turns into a huge unsigned number and so fails the same bounds tests as one
  // that is too large.
  const size_t r = size_t(path.row);
  if (&view == collectionView().get()) {
    auto cell = std::dynamic_pointer_cast<YRCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(YRCollectionViewCell::identifier(), path));
    if (!cell) return nullptr;
    cell->setDelegate(selfAs<YRStickerDisplayView>());
    cell->setBackgroundColor(UIColor::clearColor());
    // A tab without a sticker list gets null. Otherwise the cell receives its own copy of the
    // list, but the sticker objects in it are shared with this view.
    cell->setCellData(r < contents_.size() ? std::make_shared<YRStickerContentList>(contents_[r]) : nullptr);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<YRTitleCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifier(YRTitleCollectionViewCell::identifier(), path));
  if (!cell) return nullptr;
  cell->setCellData(r < titles_.size() ? titles_[r] : nullptr);
  cell->setBackgroundColor(UIColor::clearColor());
  // A reused cell may still show another tab's colours, so it is first put in the unselected state
  // and then, if its model is the selected one, in the selected state.
  cell->showAnimationOfProgress(1, false);
  if (r < titles_.size() && titles_[r] == selectTitleMoel_) cell->showAnimationOfProgress(1, true);
  return cell;
}

std::optional<CGSize> YRStickerDisplayView::sizeForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
  if (&view == collectionView().get()) {
    auto flow = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(view.collectionViewLayout());
    return flow ? flow->itemSize() : CGSizeZero;
  }
  const size_t r = size_t(path.row);
  if (r >= titles_.size()) return CGSizeZero;
  const CGSize size = titles_[r]->size();
  // Adds 20 to the title's width: a title measuring 40 x 20 gets an item of 60 x 20.
  return CGSizeMake(size.width + 20, size.height);
}

std::optional<Done> YRStickerDisplayView::didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
  // Taps reported by the pages are ignored here; a chosen sticker arrives through didSelectData
  // instead.
  if (&view != titleCollectionView().get() || path.row < 0 || size_t(path.row) >= titles_.size()) return Done{};
  // Comes before the scroll so that, when the tab really changes, stopAnimation_ is already set
  // and the jump is not read as a swipe.
  _changeTitle(titles_[size_t(path.row)]);
  if (auto pages = collectionView())
    pages->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(path.row, 0), UICollectionViewScrollPosition::None,
                                   false);
  return Done{};
}

void YRStickerDisplayView::_changeTitle(const std::shared_ptr<YRCollectionViewTitleModel>& model) {
  if (model == selectTitleMoel_) return;
  stopAnimation_ = true;
  // The old index has to be looked up before the selection is replaced, since afterwards it could
  // no longer be found.
  const int64_t old = selectedIndex();
  selectTitleMoel_ = model;
  const int64_t now = selectedIndex();
  std::vector<NSIndexPath> paths;
  if (old >= 0) paths.push_back(NSIndexPath::indexPathForItem(old, 0));
  if (now >= 0) paths.push_back(NSIndexPath::indexPathForItem(now, 0));
  // Reloading just the two affected tabs makes cellForItemAtIndexPath redraw them, one as
  // unselected and one as selected.
  if (auto tabs = titleCollectionView()) tabs->reloadItemsAtIndexPaths(paths);
}

std::optional<Done> YRStickerDisplayView::scrollViewDidScroll(UIScrollView& scrollView) {
  // The test for empty titles also protects the clamp below, whose upper bound would otherwise be
  // -1, less than its lower bound.
  if (&scrollView != collectionView().get() || stopAnimation_ || titles_.empty()) return Done{};
  const int64_t old = selectedIndex();
  // Position in pages: with pages 375 wide, offset 562.5 gives 1.5, halfway between tabs 1 and 2.
  const double p = scrollView.contentOffset().x / scrollView.bounds().size.width;
  // The fade is measured against the old tab and must run before the selection moves. On reaching
  // offset 750 from tab 1, progress is 2 - 1 = 1 and the fade completes; measured from tab 2 it
  // would be 0.
  _changeTitleAnimotionProgress(p - double(old));
  // Held to the tabs: a bounce past either end must not pick a tab that is not there.
  const int64_t index = std::isnan(p) ? 0 : std::clamp<int64_t>(int64_t(p), 0, int64_t(titles_.size()) - 1);
  selectTitleMoel_ = titles_[size_t(index)];
  auto tabs = titleCollectionView();
  if (!tabs || old < 0) return Done{};
  if (auto cell = tabs->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(old, 0))) {
    // The cell's rectangle is converted to this view's coordinates because the bar's frame, which
    // it is compared with, is in those coordinates.
    const CGRect cellFrame = cell->convertRect(cell->bounds(), this);
    if (!CGRectContainsRect(tabs->frame(), cellFrame))
      tabs->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(old, 0), UICollectionViewScrollPosition::None, false);
  }
  return Done{};
}

void YRStickerDisplayView::_changeTitleAnimotionProgress(double progress) {
  const int64_t old = selectedIndex();
  // The sign gives the direction: from tab 1, progress 0.3 fades towards tab 2 and -0.3 towards
  // tab 0. At the first or last tab there may be no neighbour, and then neither title changes.
  const int64_t neighbour = progress < 0 ? old - 1 : old + 1;
  if (old < 0 || neighbour < 0 || neighbour >= int64_t(titles_.size())) return;
  auto tabs = titleCollectionView();
  if (!tabs) return;
  // A tab that has no cell at the moment is skipped; cellForItemAtIndexPath gives it the right
  // colours when it next appears.
  if (auto cell = std::dynamic_pointer_cast<YRTitleCollectionViewCell>(
          tabs->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(old, 0))))
    cell->showAnimationOfProgress(progress, false);
  if (auto cell = std::dynamic_pointer_cast<YRTitleCollectionViewCell>(
          tabs->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(neighbour, 0))))
    cell->showAnimationOfProgress(progress, true);
}

// A drag on the pages lets scrolling drive the tabs. The flag then stays cleared until a layout
// pass or a tab change sets it again. Scrolling of the tab bar reaches these callbacks too and is
// ignored.
std::optional<Done> YRStickerDisplayView::scrollViewWillBeginDragging(UIScrollView& scrollView) {
  if (&scrollView == collectionView().get()) stopAnimation_ = false;
  return Done{};
}

std::optional<Done> YRStickerDisplayView::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
  if (&scrollView == collectionView().get()) stopAnimation_ = false;
  return Done{};
}

std::optional<Done> YRStickerDisplayView::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
  if (&scrollView == collectionView().get()) stopAnimation_ = false;
  return Done{};
}

std::optional<Done> YRStickerDisplayView::scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) {
  if (&scrollView == collectionView().get()) stopAnimation_ = false;
  return Done{};
}

std::optional<Done> YRStickerDisplayView::didSelectData(const std::vector<uint8_t>& data,
                                                        const std::shared_ptr<UIImage>& thumbnailImage, int64_t index) {
  // Holds a reference for the length of the call, because the block may release the view's last
  // other owner and the path is still reset afterwards.
  auto self = selfAs<YRStickerDisplayView>();
  // Set before the block so that it can ask which sticker was chosen: the sticker at index 4 on
  // tab 1 gives row 4, section 1. With no selected tab the section is 0.
  selectIndexPath_ = NSIndexPath::indexPathForRow(index, std::max<int64_t>(0, selectedIndex()));
  if (didSelectBlock_) {
    auto block = didSelectBlock_;  // the block may replace itself
    block(data, thumbnailImage);
  }
  selectIndexPath_.reset();
  return Done{};
}
