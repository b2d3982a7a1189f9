/*
 * Turns the data source's item counts into frames through the layout, and keeps cells only for the
 * frames that meet the bounds. The loaded_ flag ties it together: whatever makes the frames stale
 * clears it and requests a layout pass, and layoutSubviews then rebuilds the frames before it
 * matches cells to them. Cells that leave go to the pool before new ones are asked for, so the
 * data source can get them back through the dequeue call in the same pass. Counts, hit tests and
 * path checks all read the frames of the last rebuild, not the data source.
 */
#include "platform/ui/UICollectionView.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"

// The layout is not told of its view here; rebuild does that before it asks for frames.
UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>()) {}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!layout) return;
  layout_ = std::move(layout);
  layout_->setCollectionView(weakAs<UICollectionView>());
  layoutInvalidated();
}

void UICollectionView::layoutInvalidated() {
  // The old frames stay in place and keep answering queries until the next pass or
  // scrollToItemAtIndexPath rebuilds them.
  loaded_ = false;
  setNeedsLayout();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& d) {
  dataSource_ = d;
  loaded_ = false;
  setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d) {
  collectionDelegate_ = d;
  // The base class gets the same object for the scroll callbacks. The frames become stale as well,
  // because the delegate answers the layout's size and spacing questions.
  UIScrollView::setDelegate(d);
  loaded_ = false;
  setNeedsLayout();
}

void UICollectionView::registerClass(CellFactory factory, const std::string& identifier) {
  cells_.registerClass(std::move(factory), identifier);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                               const NSIndexPath& indexPath) {
  auto cell = cells_.dequeue(identifier, [] { return std::make_shared<UICollectionViewCell>(); });
  // As the platform applies the item's layout before handing the cell out: the data source
  // fills a cell of its final size.
  if (cell && valid(indexPath)) cell->setFrame(frameForItemAtIndexPath(indexPath));
  return cell;
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) const {
  return section >= 0 && section < int64_t(frames_.size()) ? int64_t(frames_[size_t(section)].size()) : 0;
}

bool UICollectionView::valid(const NSIndexPath& p) const { return p.row >= 0 && p.row < numberOfItemsInSection(p.section); }

void UICollectionView::rebuild() {
  // Keeps the view alive through the call, as data source and delegate code runs inside it and
  // could drop the last other reference.
  auto self = selfAs<UICollectionView>();
  auto source = dataSource();
  auto d = collectionDelegate();
  std::vector<int64_t> counts;
  if (source) {
    // A source that gives no section count has one section, no source at all means no sections,
    // and negative counts become 0.
    const int64_t sections = std::max<int64_t>(0, source->numberOfSectionsInCollectionView(*this).value_or(1));
    for (int64_t s = 0; s < sections; ++s) counts.push_back(std::max<int64_t>(0, source->numberOfItemsInSection(*this, s)));
  }
  layout_->setCollectionView(weakAs<UICollectionView>());
  // Remembered so that layoutSubviews can tell when the bounds size or the insets have changed
  // since.
  laidOutFor_ = layoutSize();
  auto result = layout_->layoutItems(laidOutFor_, counts, layoutQuestions(d));
  frames_ = std::move(result.frames);
  setContentSize(result.contentSize);
  loaded_ = true;
}

// Items are laid out inside the content insets, as the content size excludes them.
CGSize UICollectionView::layoutSize() const {
  const CGSize b = bounds().size;
  const UIEdgeInsets in = contentInset();
  return {std::max(0.0, b.width - in.left - in.right), std::max(0.0, b.height - in.top - in.bottom)};
}

UICollectionViewLayoutQuestions UICollectionView::layoutQuestions(const std::shared_ptr<UICollectionViewDelegate>& d) {
  // Empty questions leave the layout to its own settings.
  if (!d) return {};
  UICollectionViewLayoutQuestions q;
  // The closures share ownership of the delegate but hold the view by plain pointer, so they must
  // not outlive it; rebuild uses them only within its own call.
  q.sizeForItem = [this, d](const NSIndexPath& p) { return d->sizeForItemAtIndexPath(*this, p); };
  q.insetForSection = [this, d](int64_t s) { return d->insetForSectionAtIndex(*this, s); };
  q.minimumLineSpacingForSection = [this, d](int64_t s) { return d->minimumLineSpacingForSectionAtIndex(*this, s); };
  q.minimumInteritemSpacingForSection = [this, d](int64_t s) {
    return d->minimumInteritemSpacingForSectionAtIndex(*this, s);
  };
  q.referenceSizeForHeaderInSection = [this, d](int64_t s) { return d->referenceSizeForHeaderInSection(*this, s); };
  q.referenceSizeForFooterInSection = [this, d](int64_t s) { return d->referenceSizeForFooterInSection(*this, s); };
  return q;
}

void UICollectionView::endDisplaying(const UICellReuse<UICollectionViewCell>::Left& cells) {
  auto d = collectionDelegate();
  if (!d) return;
  // The cells are already in the pool here but not yet prepared for reuse, as that happens on
  // dequeue, so the delegate still sees them as they were shown.
  for (const auto& [path, cell] : cells) d->didEndDisplayingCell(*this, *cell, path);
}

void UICollectionView::reloadData() {
  VEXO_DCHECK_MAIN_THREAD();
  // Done while the delegate can still be given the old paths; the pass below then fills the screen
  // from the pool.
  endDisplaying(cells_.recycleAll());
  selected_.reset();
  loaded_ = false;
  setNeedsLayout();
  layoutIfNeeded();
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
  VEXO_DCHECK_MAIN_THREAD();
  for (const auto& p : paths) {
    auto cell = cells_.cellAt(p);
    // Paths off screen need nothing, since their cells are asked for when they appear. A path
    // listed twice is also skipped the second time, its cell being gone by then.
    if (!cell) continue;
    cells_.recycle(p);
    endDisplaying({{p, cell}});
  }
  // loaded_ stays true, so counts and frames are kept and the pass only fills the gaps left above.
  setNeedsLayout();
  layoutIfNeeded();
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates,
                                           const std::function<void(bool)>& completion) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<UICollectionView>();
  if (updates) updates();
  // All cells go back, since after the updates a path may stand for another item.
  endDisplaying(cells_.recycleAll());
  layoutInvalidated();
  layoutIfNeeded();
  // As on the phone the completion comes once the update has ended, not inside the call: a
  // cell that updates its own items while being configured is in its collection view by then.
  if (completion) DispatchQueue::main()->async([completion] { completion(true); });
}

void UICollectionView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  auto self = selfAs<UICollectionView>();
  // Scrolling moves the bounds' origin but not their size, so it does not lead to a rebuild.
  if (!loaded_ || laidOutFor_ != layoutSize()) {
    endDisplaying(cells_.recycleAll());
    rebuild();
  }
  const CGRect shown = bounds();
  // Filled by section and then item, which gives the sorted order that the binary search in
  // recycleAllBut depends on.
  std::vector<NSIndexPath> wanted;
  for (size_t s = 0; s < frames_.size(); ++s)
    for (size_t i = 0; i < frames_[s].size(); ++i)
      if (CGRectIntersectsRect(frames_[s][i], shown)) wanted.push_back({int64_t(s), int64_t(i)});
  endDisplaying(cells_.recycleAllBut(wanted));
  auto source = dataSource();
  auto d = collectionDelegate();
  for (const auto& p : wanted) {
    if (cells_.cellAt(p)) continue;
    auto cell = source ? source->cellForItemAtIndexPath(*this, p) : nullptr;
    // An item without a cell is asked for again on the next pass.
    if (!cell) continue;
    cells_.show(p, cell);
    cell->setFrame(frameForItemAtIndexPath(p));
    // A pooled cell comes back unselected, so the selection of an item that scrolled away and
    // returned is restored here.
    cell->setSelected(selected_ == p);
    insertSubview(cell, 0);
    // Called last, when the cell has its frame and selection and is in the view.
    if (d) d->willDisplayCell(*this, *cell, p);
  }
}

void UICollectionView::didMoveToSuperview() {
  UIScrollView::didMoveToSuperview();
  // This runs on every move between superviews, but the recognizer must be added only once.
  if (selectTap_) return;
  // The view owns the recognizer, so a strong capture would form a cycle and neither would be
  // freed.
  std::weak_ptr<UICollectionView> weak = weakAs<UICollectionView>();
  selectTap_ = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    auto self = weak.lock();
    if (!self) return;
    auto path = self->indexPathForItemAtPoint(r.locationInView(self.get()));
    if (!path) return;
    // The selection is in place before the delegate hears of the tap. Selecting from code does not
    // reach the delegate.
    self->selectItemAtIndexPath(path, false, UICollectionViewScrollPosition::None);
    if (auto d = self->collectionDelegate()) d->didSelectItemAtIndexPath(*self, *path);
  });
  selectTap_->setCancelsTouchesInView(false);
  addGestureRecognizer(selectTap_);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() { return cells_.cells(); }

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() { return cells_.paths(); }

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& path) {
  return cells_.cellAt(path);
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const {
  for (size_t s = 0; s < frames_.size(); ++s)
    for (size_t i = 0; i < frames_[s].size(); ++i)
      if (CGRectContainsPoint(frames_[s][i], point)) return NSIndexPath{int64_t(s), int64_t(i)};
  return std::nullopt;
}

CGRect UICollectionView::frameForItemAtIndexPath(const NSIndexPath& p) const {
  return valid(p) ? frames_[size_t(p.section)][size_t(p.row)] : CGRectZero;
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& path, UICollectionViewScrollPosition position, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // Stale frames would give the wrong target, so they are renewed without waiting for a layout
  // pass.
  if (!loaded_) rebuild();
  if (!valid(path)) return;
  auto f = frameForItemAtIndexPath(path);
  auto b = bounds().size;
  CGPoint o = contentOffset();
  // Only the named axis changes. For an item at y 500 and 100 high in a view 400 high, Top gives
  // 500, CenteredVertically 550 - 200 = 350 and Bottom 600 - 400 = 200.
  switch (position) {
    case UICollectionViewScrollPosition::Top: o.y = f.origin.y; break;
    case UICollectionViewScrollPosition::CenteredVertically: o.y = CGRectGetMidY(f) - b.height / 2; break;
    case UICollectionViewScrollPosition::Bottom: o.y = CGRectGetMaxY(f) - b.height; break;
    case UICollectionViewScrollPosition::Left: o.x = f.origin.x; break;
    case UICollectionViewScrollPosition::CenteredHorizontally: o.x = CGRectGetMidX(f) - b.width / 2; break;
    case UICollectionViewScrollPosition::Right: o.x = CGRectGetMaxX(f) - b.width; break;
    case UICollectionViewScrollPosition::None: return scrollRectToVisible(f, animated);
  }
  // Near either end of the content the item stops short of the asked position rather than
  // scrolling past the edge.
  auto min = minimumContentOffset(), max = maximumContentOffset();
  setContentOffset({std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)}, animated);
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
  return selected_ ? std::vector<NSIndexPath>{*selected_} : std::vector<NSIndexPath>{};
}

void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> path, bool animated,
                                             UICollectionViewScrollPosition position) {
  VEXO_DCHECK_MAIN_THREAD();
  if (selected_)
    if (auto cell = cellForItemAtIndexPath(*selected_)) cell->setSelected(false);
  // No path, or one outside the laid-out items, just clears the selection. An item off screen has
  // no cell to mark now and is marked when layoutSubviews shows it.
  selected_ = path && valid(*path) ? path : std::nullopt;
  if (!selected_) return;
  if (auto cell = cellForItemAtIndexPath(*selected_)) cell->setSelected(true);
  if (position != UICollectionViewScrollPosition::None) scrollToItemAtIndexPath(*selected_, position, animated);
}
