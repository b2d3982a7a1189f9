/*
 * Wraps a collection view in a plain view that acts as its data source and delegate. The owner
 * creates it through initWithFrame, registers cell classes, sets the blocks and the sections, and
 * then calls reloadData. The inner view asks back for counts and cells, which are answered from
 * the stored sections and the blocks. Questions about sizes and spacing go first to the outer
 * delegate and then to the stored flow layout, while scroll events go to the delegate alone. The
 * inner view and the delegate are held weakly, so each use locks the pointer and copes with null.
 */
#include "editor/photo/bars/HXEditCollectionView.h"

#include "editor/photo/bars/HXEditCollectionViewDelegate.h"
#include "platform/foundation/MainThreadCheck.h"

namespace {
// Used for every index path while no identifier block is set, so an owner without that block must
// register a cell under this name before cells are asked for.
constexpr const char* kDefaultCellIdentifier = "HXEditCollectionViewCell";
}  // namespace

// Construction takes two steps because UI_init hands out a shared pointer to this view, which
// cannot be had inside the constructor. A view made through the constructor alone has no inner
// view: its getters give fallbacks and its setters are lost.
std::shared_ptr<HXEditCollectionView> HXEditCollectionView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXEditCollectionView>(frame);
  view->customInit();
  return view;
}

void HXEditCollectionView::UI_init() {
  // No inner view exists yet, so this call only stores the layout, which the next line then passes
  // to the new collection view.
  setCollectionViewLayout(std::make_shared<UICollectionViewFlowLayout>());
  auto inner = std::make_shared<UICollectionView>(bounds(), collectionViewLayout_);
  inner->setBackgroundColor(UIColor::clearColor());
  auto self = selfAs<HXEditCollectionView>();
  inner->setDataSource(self);
  inner->setDelegate(self);
  // The member is a weak pointer, so being a subview is what keeps the inner view alive once this
  // method returns.
  addSubview(inner);
  collectionView_ = inner;
}

// The inner view follows the wrapper's size (flexible width and height).
void HXEditCollectionView::layoutSubviews() {
  UIView::layoutSubviews();
  // The inner frame is in this view's coordinates, hence bounds() and not frame(). A view made by
  // init() starts with a zero-sized inner view and gets its real size here.
  if (auto inner = collectionView()) inner->setFrame(bounds());
}

// The cast gives null for a layout that is not a flow layout, and the previous flow layout is let
// go as well. Spacing and sizes set earlier are not carried over to the new layout, so the owner
// must set them again.
void HXEditCollectionView::setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout) {
  if (auto inner = collectionView()) inner->setCollectionViewLayout(layout);
  collectionViewLayout_ = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(layout);
}

// Replaces the three blocks together, so an empty argument clears the earlier block. The blocks
// live as long as this view: one that captures a shared pointer to the view's owner keeps both
// alive. Cells already configured stay as they are until they are asked for again.
void HXEditCollectionView::callbackCellIdentifier(DequeueReusableCellBlock identifier, CellConfigureBlock configure,
                                                  DidSelectItemAtIndexPathBlock didSelect) {
  dequeueReusableCellBlock_ = std::move(identifier);
  cellConfigureBlock_ = std::move(configure);
  didSelectItemAtIndexPathBlock_ = std::move(didSelect);
}

void HXEditCollectionView::registerClass(UICollectionView::CellFactory factory, const std::string& identifier) {
  if (auto inner = collectionView()) inner->registerClass(std::move(factory), identifier);
}

// ---- scroll settings, through the inner view ----
#define HX_INNER(fallback) \
  auto inner = collectionView(); \
  if (!inner) return fallback

// HX_INNER declares a local shared pointer, which holds the inner view for the rest of the call,
// and returns the fallback when there is none. It expands to two statements, so it needs a braced
// body of its own; void methods pass an empty argument, giving a bare return.
bool HXEditCollectionView::bounces() const { HX_INNER(false); return inner->bounces(); }
void HXEditCollectionView::setBounces(bool b) { HX_INNER(); inner->setBounces(b); }
CGPoint HXEditCollectionView::contentOffset() const { HX_INNER(CGPoint{}); return inner->contentOffset(); }
void HXEditCollectionView::setContentOffset(CGPoint o) { HX_INNER(); inner->setContentOffset(o); }
void HXEditCollectionView::setContentOffset(CGPoint o, bool animated) { HX_INNER(); inner->setContentOffset(o, animated); }
CGSize HXEditCollectionView::contentSize() const { HX_INNER(CGSize{}); return inner->contentSize(); }
void HXEditCollectionView::setContentSize(CGSize s) { HX_INNER(); inner->setContentSize(s); }
UIEdgeInsets HXEditCollectionView::contentInset() const { HX_INNER(UIEdgeInsets{}); return inner->contentInset(); }
void HXEditCollectionView::setContentInset(const UIEdgeInsets& i) { HX_INNER(); inner->setContentInset(i); }
bool HXEditCollectionView::isPagingEnabled() const { HX_INNER(false); return inner->isPagingEnabled(); }
void HXEditCollectionView::setPagingEnabled(bool p) { HX_INNER(); inner->setPagingEnabled(p); }
bool HXEditCollectionView::showsVerticalScrollIndicator() const {
  HX_INNER(false);
  return inner->showsVerticalScrollIndicator();
}
void HXEditCollectionView::setShowsVerticalScrollIndicator(bool s) { HX_INNER(); inner->setShowsVerticalScrollIndicator(s); }
bool HXEditCollectionView::showsHorizontalScrollIndicator() const {
  HX_INNER(false);
  return inner->showsHorizontalScrollIndicator();
}
void HXEditCollectionView::setShowsHorizontalScrollIndicator(bool s) {
  HX_INNER();
  inner->setShowsHorizontalScrollIndicator(s);
}
bool HXEditCollectionView::isPrefetchingEnabled() const { HX_INNER(false); return inner->isPrefetchingEnabled(); }
void HXEditCollectionView::setPrefetchingEnabled(bool p) { HX_INNER(); inner->setPrefetchingEnabled(p); }
void HXEditCollectionView::scrollRectToVisible(CGRect r, bool animated) { HX_INNER(); inner->scrollRectToVisible(r, animated); }
void HXEditCollectionView::scrollToItemAtIndexPath(const NSIndexPath& p, UICollectionViewScrollPosition position,
                                                   bool animated) {
  HX_INNER();
  inner->scrollToItemAtIndexPath(p, position, animated);
}
// Asks the inner view for the cell it already shows at the path, and is null without an inner
// view. The overload that also takes a collection view is the one that dequeues and configures a
// cell.
std::shared_ptr<UICollectionViewCell> HXEditCollectionView::cellForItemAtIndexPath(const NSIndexPath& p) {
  HX_INNER(nullptr);
  return inner->cellForItemAtIndexPath(p);
}
// setDataSources only stores the sections, so this call has to follow it for the inner view to ask
// for counts and cells again.
void HXEditCollectionView::reloadData() { HX_INNER(); inner->reloadData(); }
// Without an inner view neither function runs, so data changed inside updates stays unchanged and
// completion is not called.
void HXEditCollectionView::performBatchUpdates(const std::function<void()>& updates,
                                               const std::function<void(bool)>& completion) {
  HX_INNER();
  inner->performBatchUpdates(updates, completion);
}
void HXEditCollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
  HX_INNER();
  inner->reloadItemsAtIndexPaths(paths);
}
std::vector<std::shared_ptr<UICollectionViewCell>> HXEditCollectionView::visibleCells() {
  HX_INNER({});
  return inner->visibleCells();
}
std::vector<NSIndexPath> HXEditCollectionView::indexPathsForVisibleItems() {
  HX_INNER({});
  return inner->indexPathsForVisibleItems();
}
// An empty answer means either that no item lies at the point or that there is no inner view.
std::optional<NSIndexPath> HXEditCollectionView::indexPathForItemAtPoint(CGPoint p) const {
  HX_INNER(std::nullopt);
  return inner->indexPathForItemAtPoint(p);
}
// Goes to the layout the inner view is using, not the stored one, so it also works while a layout
// of another kind is in place.
void HXEditCollectionView::invalidateLayout() {
  HX_INNER();
  inner->collectionViewLayout()->invalidateLayout();
}
#undef HX_INNER

// ---- flow settings, through the stored flow layout ----
#define HX_FLOW(getter, setter, Type, member)                                                     \
  Type HXEditCollectionView::getter() const {                                                     \
    return collectionViewLayout_ ? collectionViewLayout_->member() : Type{};                     \
  }                                                                                               \
  void HXEditCollectionView::setter(Type v) {                                                     \
    if (collectionViewLayout_) collectionViewLayout_->setter(v);                                  \
    invalidateLayout();                                                                           \
  }
// Each line generates a getter and a setter. The getter gives a zero value without a stored flow
// layout; the setter then drops the value but still invalidates the layout in use.
HX_FLOW(minimumLineSpacing, setMinimumLineSpacing, double, minimumLineSpacing)
HX_FLOW(minimumInteritemSpacing, setMinimumInteritemSpacing, double, minimumInteritemSpacing)
HX_FLOW(itemSize, setItemSize, CGSize, itemSize)
HX_FLOW(estimatedItemSize, setEstimatedItemSize, CGSize, estimatedItemSize)
HX_FLOW(scrollDirection, setScrollDirection, UICollectionViewScrollDirection, scrollDirection)
HX_FLOW(headerReferenceSize, setHeaderReferenceSize, CGSize, headerReferenceSize)
HX_FLOW(footerReferenceSize, setFooterReferenceSize, CGSize, footerReferenceSize)
#undef HX_FLOW
UIEdgeInsets HXEditCollectionView::sectionInset() const {
  return collectionViewLayout_ ? collectionViewLayout_->sectionInset() : UIEdgeInsets{};
}
// Written out because the header declares this setter with a const reference, while HX_FLOW
// generates setters that take their value by copy.
void HXEditCollectionView::setSectionInset(const UIEdgeInsets& i) {
  if (collectionViewLayout_) collectionViewLayout_->setSectionInset(i);
  invalidateLayout();
}

// ---- data source ----
const HXEditCollectionView::Item& HXEditCollectionView::itemAt(const NSIndexPath& path) const {
  // The path must lie inside the current sections, as both indexes are used unchecked: section 1,
  // item 2 reads dataSources_[1][2]. The reference returned is valid until the sections are
  // replaced or changed.
  return dataSources_[size_t(path.section)][size_t(path.item())];
}

std::optional<int64_t> HXEditCollectionView::numberOfSectionsInCollectionView(UICollectionView&) {
  return int64_t(dataSources_.size());
}

// With sections {{a, b}, {}} the answers are 2 and 0, and a section outside the list, such as -1
// or 2, also gives 0.
int64_t HXEditCollectionView::numberOfItemsInSection(UICollectionView&, int64_t section) {
  return section >= 0 && size_t(section) < dataSources_.size() ? int64_t(dataSources_[size_t(section)].size()) : 0;
}

std::shared_ptr<UICollectionViewCell> HXEditCollectionView::cellForItemAtIndexPath(UICollectionView& view,
                                                                                   const NSIndexPath& path) {
  // The item is a reference into dataSources_, so the configure block must not replace the
  // sections while it still uses its argument.
  const auto& item = itemAt(path);
  const std::string identifier = dequeueReusableCellBlock_ ? dequeueReusableCellBlock_(path) : kDefaultCellIdentifier;
  auto cell = view.dequeueReusableCellWithReuseIdentifier(identifier, path);
  // A dequeued cell may have shown another item before, so the block has to set everything that
  // differs between items, not just what this one needs.
  if (cellConfigureBlock_) cellConfigureBlock_(path, item, cell);
  return cell;
}

// Answers done even without a block, so the inner view sees the selection as handled in either
// case.
std::optional<Done> HXEditCollectionView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
  if (didSelectItemAtIndexPathBlock_) didSelectItemAtIndexPathBlock_(path, itemAt(path));
  return done;
}

// ---- delegate: forwarded, the flow answers falling back to the stored layout ----
std::optional<Done> HXEditCollectionView::didEndDisplayingCell(UICollectionView& view, UICollectionViewCell& cell,
                                                               const NSIndexPath& path) {
  // The local pointer keeps the delegate alive during the call. An empty answer looks the same
  // whether there is no delegate or it lacks the method.
  auto d = delegate();
  return d ? d->didEndDisplayingCell(view, cell, path) : std::nullopt;
}

// The result is never empty. If the delegate answers 60 by 80, that is used; if it gives nothing,
// itemSize() is, which is 0 by 0 while no flow layout is stored.
std::optional<CGSize> HXEditCollectionView::sizeForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
  auto d = delegate();
  auto answer = d ? d->sizeForItemAtIndexPath(view, *view.collectionViewLayout(), path) : std::nullopt;
  return answer ? answer : itemSize();
}

std::optional<UIEdgeInsets> HXEditCollectionView::insetForSectionAtIndex(UICollectionView& view, int64_t section) {
  auto d = delegate();
  // The delegate is asked per section and may leave some of them unanswered; those take the common
  // inset.
  auto answer = d ? d->insetForSectionAtIndex(view, *view.collectionViewLayout(), section) : std::nullopt;
  return answer ? answer : sectionInset();
}

std::optional<double> HXEditCollectionView::minimumLineSpacingForSectionAtIndex(UICollectionView& view, int64_t section) {
  auto d = delegate();
  auto answer = d ? d->minimumLineSpacingForSectionAtIndex(view, *view.collectionViewLayout(), section) : std::nullopt;
  // The test is for the presence of an answer, not its value: a delegate's 0.0 is kept and does
  // not fall back to the layout's spacing.
  return answer ? answer : minimumLineSpacing();
}

std::optional<double> HXEditCollectionView::minimumInteritemSpacingForSectionAtIndex(UICollectionView& view,
                                                                                     int64_t section) {
  auto d = delegate();
  auto answer = d ? d->minimumInteritemSpacingForSectionAtIndex(view, *view.collectionViewLayout(), section) : std::nullopt;
  return answer ? answer : minimumInteritemSpacing();
}

std::optional<CGSize> HXEditCollectionView::referenceSizeForHeaderInSection(UICollectionView& view, int64_t section) {
  auto d = delegate();
  auto answer = d ? d->referenceSizeForHeaderInSection(view, *view.collectionViewLayout(), section) : std::nullopt;
  // A delegate can suppress one section's header by answering a zero size, even when the layout
  // has a non-zero size for the others.
  return answer ? answer : headerReferenceSize();
}

std::optional<CGSize> HXEditCollectionView::referenceSizeForFooterInSection(UICollectionView& view, int64_t section) {
  auto d = delegate();
  auto answer = d ? d->referenceSizeForFooterInSection(view, *view.collectionViewLayout(), section) : std::nullopt;
  return answer ? answer : footerReferenceSize();
}

// The scroll view passed on is the inner collection view, not this wrapper, so a delegate serving
// several strips must compare it with collectionView().
std::optional<Done> HXEditCollectionView::scrollViewDidScroll(UIScrollView& s) {
  auto d = delegate();
  return d ? d->scrollViewDidScroll(s) : std::nullopt;
}
std::optional<Done> HXEditCollectionView::scrollViewWillBeginDragging(UIScrollView& s) {
  auto d = delegate();
  return d ? d->scrollViewWillBeginDragging(s) : std::nullopt;
}
// The target pointer is handed on as it came, so the delegate can change where the scroll comes to
// rest, for instance to snap to a cell. Without a delegate the target is left alone.
std::optional<Done> HXEditCollectionView::scrollViewWillEndDragging(UIScrollView& s, CGPoint velocity, CGPoint* target) {
  auto d = delegate();
  return d ? d->scrollViewWillEndDragging(s, velocity, target) : std::nullopt;
}
// When willDecelerate is false no deceleration events follow, so a delegate that waits for the
// strip to settle must handle this event as well as scrollViewDidEndDecelerating.
std::optional<Done> HXEditCollectionView::scrollViewDidEndDragging(UIScrollView& s, bool willDecelerate) {
  auto d = delegate();
  return d ? d->scrollViewDidEndDragging(s, willDecelerate) : std::nullopt;
}
std::optional<Done> HXEditCollectionView::scrollViewWillBeginDecelerating(UIScrollView& s) {
  auto d = delegate();
  return d ? d->scrollViewWillBeginDecelerating(s) : std::nullopt;
}
std::optional<Done> HXEditCollectionView::scrollViewDidEndDecelerating(UIScrollView& s) {
  auto d = delegate();
  return d ? d->scrollViewDidEndDecelerating(s) : std::nullopt;
}
