#pragma once
// A strip of cells driven by blocks: the owner gives sections of data items, says which cell
// identifier each index path takes, fills the dequeued cell and hears selections. The scroll
// settings pass through to the inner collection view, the flow settings to the stored flow
// layout (zero, and writes lost, while the layout in use is of another kind). Main thread
// only; owned by its superview, the inner collection view by this as a subview.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UICollectionView.h"

class HXEditCollectionViewDelegate;

class HXEditCollectionView : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  using Item = std::shared_ptr<NSObject>;
  using Sections = std::vector<std::vector<Item>>;
  using DequeueReusableCellBlock = std::function<std::string(const NSIndexPath&)>;
  using CellConfigureBlock = std::function<void(const NSIndexPath&, const Item&, const std::shared_ptr<UICollectionViewCell>&)>;
  using DidSelectItemAtIndexPathBlock = std::function<void(const NSIndexPath&, const Item&)>;

  // init, initWithFrame: (the view must be shared before it builds its inner view).
  static std::shared_ptr<HXEditCollectionView> init() { return initWithFrame(CGRectZero); }
  static std::shared_ptr<HXEditCollectionView> initWithFrame(const CGRect& frame);
  explicit HXEditCollectionView(const CGRect& frame) : UIView(frame) {}

  const Sections& dataSources() const { return dataSources_; }
  void setDataSources(Sections sections) { dataSources_ = std::move(sections); }
  std::shared_ptr<UICollectionViewFlowLayout> collectionViewLayout() const { return collectionViewLayout_; }
  // Given to the inner view; stored only when it is a flow layout.
  void setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout);
  std::shared_ptr<HXEditCollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXEditCollectionViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }

  // callbackCellIdentifier:configureCell:didSelectItemAtIndexPath:; each may be empty.
  void callbackCellIdentifier(DequeueReusableCellBlock identifier, CellConfigureBlock configure,
                              DidSelectItemAtIndexPathBlock didSelect);
  void registerClass(UICollectionView::CellFactory factory, const std::string& identifier);

  // Forwarded to the inner collection view.
  bool bounces() const;
  void setBounces(bool b);
  CGPoint contentOffset() const;
  void setContentOffset(CGPoint offset);
  void setContentOffset(CGPoint offset, bool animated);
  CGSize contentSize() const;
  void setContentSize(CGSize size);
  UIEdgeInsets contentInset() const;
  void setContentInset(const UIEdgeInsets& inset);
  bool isPagingEnabled() const;
  void setPagingEnabled(bool p);
  bool showsVerticalScrollIndicator() const;
  void setShowsVerticalScrollIndicator(bool s);
  bool showsHorizontalScrollIndicator() const;
  void setShowsHorizontalScrollIndicator(bool s);
  bool isPrefetchingEnabled() const;
  void setPrefetchingEnabled(bool p);
  void scrollRectToVisible(CGRect rect, bool animated);
  void scrollToItemAtIndexPath(const NSIndexPath& path, UICollectionViewScrollPosition position, bool animated);
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& path);
  void reloadData();
  void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion);
  void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths);
  std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleItems();
  std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point) const;
  void invalidateLayout();

  // Forwarded to the stored flow layout.
  double minimumLineSpacing() const;
  void setMinimumLineSpacing(double s);
  double minimumInteritemSpacing() const;
  void setMinimumInteritemSpacing(double s);
  CGSize itemSize() const;
  void setItemSize(CGSize s);
  CGSize estimatedItemSize() const;
  void setEstimatedItemSize(CGSize s);
  UICollectionViewScrollDirection scrollDirection() const;
  void setScrollDirection(UICollectionViewScrollDirection d);
  CGSize headerReferenceSize() const;
  void setHeaderReferenceSize(CGSize s);
  CGSize footerReferenceSize() const;
  void setFooterReferenceSize(CGSize s);
  UIEdgeInsets sectionInset() const;
  void setSectionInset(const UIEdgeInsets& i);

  // The inner collection view's data source and delegate.
  std::optional<int64_t> numberOfSectionsInCollectionView(UICollectionView&) override;
  int64_t numberOfItemsInSection(UICollectionView&, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override;
  std::optional<Done> didEndDisplayingCell(UICollectionView& view, UICollectionViewCell& cell, const NSIndexPath& path) override;
  std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView& view, int64_t section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView& view, int64_t section) override;
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView& view, int64_t section) override;
  std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView& view, int64_t section) override;
  std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView& view, int64_t section) override;
  std::optional<Done> scrollViewDidScroll(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint velocity, CGPoint* target) override;
  std::optional<Done> scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
  std::optional<Done> scrollViewWillBeginDecelerating(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

 protected:
  void layoutSubviews() override;

 private:
  void customInit() { UI_init(); }
  void UI_init();
  const Item& itemAt(const NSIndexPath& path) const;

  Sections dataSources_;
  std::shared_ptr<UICollectionViewFlowLayout> collectionViewLayout_;
  std::weak_ptr<HXEditCollectionViewDelegate> delegate_;
  std::weak_ptr<UICollectionView> collectionView_;
  DequeueReusableCellBlock dequeueReusableCellBlock_;
  CellConfigureBlock cellConfigureBlock_;
  DidSelectItemAtIndexPathBlock didSelectItemAtIndexPathBlock_;
};
