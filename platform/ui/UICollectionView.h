#pragma once
// A scrolling grid of items placed by its layout (a flow layout unless another is set). Only items on screen have cells: cells
// that leave go to a reuse pool by identifier, the data source is asked for the items that
// arrive. Tapping an item selects it. Holds its data source and delegate weakly.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UICellReuse.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UICollectionViewDataSource.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UICollectionViewLayout.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITapGestureRecognizer.h"

enum class UICollectionViewScrollPosition : int64_t { None = 0, Top = 1, CenteredVertically = 2, Bottom = 4, Left = 8, CenteredHorizontally = 16, Right = 32 };

class UICollectionView : public UIScrollView {
 public:
  // No layout: a flow layout with the default settings.
  UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout);

  std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout);
  // From the layout's invalidateLayout: the frames are asked for again on the next pass.
  void layoutInvalidated();
  std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& d);
  std::shared_ptr<UICollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);

  using CellFactory = UICellReuse<UICollectionViewCell>::CellFactory;
  void registerClass(CellFactory factory, const std::string& identifier);
  // A pooled cell, else a new one from the registered factory (a plain cell without one).
  std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const NSIndexPath& indexPath);

  // Stored only: cells are made as they come on screen.
  bool isPrefetchingEnabled() const { return prefetching_; }
  void setPrefetchingEnabled(bool p) { prefetching_ = p; }

  void reloadData();
  // The cells on screen at these paths are asked for again.
  void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths);
  // Runs the updates (the data source changes its items), lays the items out again, then
  // completes with true on the next main-queue turn.
  void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion);
  int64_t numberOfSections() const { return int64_t(frames_.size()); }
  int64_t numberOfItemsInSection(int64_t section) const;
  std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleItems();
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& path);
  std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point) const;
  CGRect frameForItemAtIndexPath(const NSIndexPath& path) const;
  void scrollToItemAtIndexPath(const NSIndexPath& path, UICollectionViewScrollPosition position, bool animated);
  std::vector<NSIndexPath> indexPathsForSelectedItems() const;
  void selectItemAtIndexPath(std::optional<NSIndexPath> path, bool animated, UICollectionViewScrollPosition position);

 protected:
  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  bool valid(const NSIndexPath& p) const;
  void rebuild();
  CGSize layoutSize() const;
  UICollectionViewLayoutQuestions layoutQuestions(const std::shared_ptr<UICollectionViewDelegate>& d);
  void endDisplaying(const UICellReuse<UICollectionViewCell>::Left& cells);

  std::shared_ptr<UICollectionViewLayout> layout_;
  std::weak_ptr<UICollectionViewDataSource> dataSource_;
  std::weak_ptr<UICollectionViewDelegate> collectionDelegate_;
  UICellReuse<UICollectionViewCell> cells_;
  std::vector<std::vector<CGRect>> frames_;
  CGSize laidOutFor_;
  bool loaded_ = false;
  bool prefetching_ = true;
  std::optional<NSIndexPath> selected_;
  std::shared_ptr<UITapGestureRecognizer> selectTap_;
};
