/*
 * Makes one model per effect type and a horizontal strip whose cells are filled from those models.
 * Configuring a cell whose model has no image queues a request on the serial queue; the answer
 * comes back to the main queue, is kept in the model and reaches the cell if it still shows that
 * model. Layout sizes the cells and centres the selection, while a tap moves the selection,
 * reloads both affected cells and then tells the delegate. Models are compared by identity, so a
 * repeated type gives separate entries.
 */
#include "editor/photo/filters/YRFilterBar.h"

#include "editor/photo/filters/YRFilterBarCell.h"
#include "editor/photo/filters/YRFilterBarDataSource.h"
#include "editor/photo/filters/YRFilterBarDelegate.h"
#include "editor/photo/filters/YRFilterModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<YRFilterBar> YRFilterBar::initWithFrame(const CGRect& frame, HXFilterEffectType defalutEffectType,
                                                        const std::vector<int64_t>& types) {
  // The views are made after construction, because createCustomView_yr needs a shared pointer to
  // the bar, which does not exist inside the constructor.
  auto bar = std::make_shared<YRFilterBar>(frame, defalutEffectType);
  bar->createDataSource(types);
  bar->createCustomView_yr();
  return bar;
}

YRFilterBar::YRFilterBar(const CGRect& frame, HXFilterEffectType defalutEffectType)
    : UIView(frame),
      defalutEffectType_(defalutEffectType),
      serialQueue_(DispatchQueue::serial("com.YRFilterBar.SerialQueue")) {}

void YRFilterBar::createDataSource(const std::vector<int64_t>& types) {
  for (int64_t type : types) {
    auto model = std::make_shared<YRFilterModel>();
    model->effectType = type;
    list_.push_back(model);
    if (type == defalutEffectType_) selectModel_ = model;  // the last match wins
  }
  // A default type that is not in the list falls back to the first entry; without types nothing is
  // selected.
  if (!selectModel_ && !list_.empty()) selectModel_ = list_.front();
}

void YRFilterBar::createCustomView_yr() {
  auto container = std::make_shared<UIView>(bounds());
  addSubview(container);
  // Held weakly, like the strip below: the superview is the owner.
  backgroundView_ = container;
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  auto strip = std::make_shared<UICollectionView>(container->bounds(), layout);
  strip->setBackgroundColor(UIColor::clearColor());
  strip->setShowsHorizontalScrollIndicator(true);
  strip->setContentInsetAdjustmentBehavior(2);  // never
  auto self = selfAs<YRFilterBar>();
  strip->setDataSource(self);
  strip->setDelegate(self);
  container->addSubview(strip);
  strip->registerClass([] { return YRFilterBarCell::initWithFrame(CGRectZero); }, YRFilterBarCell::identifier());
  collectionView_ = strip;
}

void YRFilterBar::layoutSubviews() {
  UIView::layoutSubviews();
  auto container = backgroundView();
  auto strip = collectionView();
  if (!container || !strip) return;
  CGRect b = bounds();
  // A bar 134 high over a bottom inset of 34 leaves 100 for the strip. The clamp keeps a bar lower
  // than its inset from getting a negative height.
  b.size.height = std::max(0.0, b.size.height - safeAreaInsets().bottom);
  container->setFrame(b);
  strip->setFrame(container->bounds());
  const CGSize size = CGSizeMake(100, container->bounds().size.height);
  // The stand-in's strip reconfigures every cell when its layout is invalidated (and so asks
  // again for each missing thumbnail): only a new cell size needs it.
  if (size != cellSize_) {
    // Stored before the invalidation, since the strip reads its item size from this field.
    cellSize_ = size;
    strip->collectionViewLayout()->invalidateLayout();
  }
  // The cells must have their new frames before the selected one can be centred. This runs on
  // every layout pass, so a new layout also undoes the user's scrolling.
  strip->layoutIfNeeded();
  scrollView_yrAnimated(false);
}

void YRFilterBar::scrollView_yrAnimated(bool animated) {
  auto strip = collectionView();
  auto path = indexPathOf(selectModel_);
  if (strip && path) strip->scrollToItemAtIndexPath(*path, UICollectionViewScrollPosition::CenteredHorizontally, animated);
}

std::optional<NSIndexPath> YRFilterBar::indexPathOf(const std::shared_ptr<YRFilterModel>& model) const {
  if (!model) return std::nullopt;
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == model) return NSIndexPath{0, int64_t(i)};
  return std::nullopt;
}

int64_t YRFilterBar::numberOfItemsInSection(UICollectionView&, int64_t) { return int64_t(list_.size()); }

std::shared_ptr<UICollectionViewCell> YRFilterBar::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
  VEXO_DCHECK_MAIN_THREAD();
  auto cell = std::dynamic_pointer_cast<YRFilterBarCell>(
      view.dequeueReusableCellWithReuseIdentifier(YRFilterBarCell::identifier(), path));
  // A row outside the list gets the cell back unconfigured.
  if (!cell || path.row < 0 || size_t(path.row) >= list_.size()) return cell;
  const auto& model = list_[size_t(path.row)];
  cell->setDefaultColor(defaultColor_);
  cell->setSelectColor(selectColor_);
  // The answer comes later; until then the cell shows its title without a picture.
  if (!model->image) requestImage(model, cell);
  // A title is kept in the model once given; without an answer it is asked for again at the next
  // configuring.
  if (!model->name)
    if (auto source = dataSource()) model->name = source->yr_filterBarNameForEffectType(model->effectType);
  // Comes after the two colours, because it paints with whichever of them the cell holds now.
  cell->setIsSelectedModel(model == selectModel_);
  cell->setCellData(model);
  return cell;
}

// Asked again each time a cell shows the model while its thumbnail is still missing.
void YRFilterBar::requestImage(const std::shared_ptr<YRFilterModel>& model, const std::shared_ptr<UICollectionViewCell>& cell) {
  std::weak_ptr<YRFilterBarDataSource> source = dataSource_;
  if (source.expired()) return;
  // Weak references let the bar, the model and the cell go while a request waits; the type is
  // copied so the queue need not touch the model.
  std::weak_ptr<YRFilterBar> weakBar = weakAs<YRFilterBar>();
  std::weak_ptr<YRFilterModel> weakModel = model;
  std::weak_ptr<YRFilterBarCell> weakCell = std::dynamic_pointer_cast<YRFilterBarCell>(cell);
  const HXFilterEffectType type = model->effectType;
  serialQueue_->async([source, weakBar, weakModel, weakCell, type] {
    auto answerer = source.lock();
    if (!answerer) return;
    auto image = answerer->yr_async_filterBarImageForEffectType(type);
    answerer.reset();
    // Tests only whether there was an answer. An answered null picture still goes on to the main
    // queue and leaves the model without an image, so the next showing asks again.
    if (!image) return;
    DispatchQueue::main()->async([weakBar, weakModel, weakCell, image = std::move(*image)] {
      auto bar = weakBar.lock();
      auto model = weakModel.lock();
      if (!bar || !model) return;
      model->image = image;
      // The cell may have been reused for another model meanwhile: it keeps that one.
      if (auto cell = weakCell.lock(); cell && cell->model() == model) cell->setCellData(model);
    });
  });
}

std::optional<Done> YRFilterBar::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
  VEXO_DCHECK_MAIN_THREAD();
  if (path.row < 0 || size_t(path.row) >= list_.size()) return done;
  auto model = list_[size_t(path.row)];
  if (model == selectModel_) return done;
  auto self = selfAs<YRFilterBar>();  // the delegate may drop the bar
  // The selection is cleared before the reload, so that the old cell, if configured during it,
  // takes the default colour. For the same reason the new selection is set before its own cell is
  // reloaded.
  if (auto previous = std::exchange(selectModel_, nullptr)) reloadModel(previous);
  selectModel_ = model;
  reloadModel(model);
  scrollView_yrAnimated(true);
  // Told last, when the bar already reports the new selection.
  if (auto d = delegate()) d->yr_filterBar(*this, model->image, model->effectType);
  return done;
}

void YRFilterBar::reloadModel(const std::shared_ptr<YRFilterModel>& model) {
  auto strip = collectionView();
  auto path = indexPathOf(model);
  if (strip && path) strip->reloadItemsAtIndexPaths({*path});
}
