#pragma once
// The collection view's data source and delegate. As with the table view, selectors that
// share their first keyword and arguments are named by their distinguishing keyword.
// Optional operations answer std::nullopt by default.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIScrollViewDelegate.h"

class UICollectionView;
class UICollectionViewCell;

class UICollectionViewDataSource {
 public:
  virtual ~UICollectionViewDataSource() = default;
  virtual std::optional<int64_t> numberOfSectionsInCollectionView(UICollectionView&) { return std::nullopt; }
  virtual int64_t numberOfItemsInSection(UICollectionView&, int64_t section) = 0;
  virtual std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) = 0;
};

// Also the flow layout's delegate (collectionView:layout:sizeForItemAtIndexPath: and the
// five per-section questions, the layout passed on being the view's own).
class UICollectionViewDelegate : public UIScrollViewDelegate {
 public:
  virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return std::nullopt; }
  virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<Done> willDisplayCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath&) {
    return std::nullopt;
  }
  // collectionView:didEndDisplayingCell:forItemAtIndexPath: (the cell went to the reuse pool)
  virtual std::optional<Done> didEndDisplayingCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<Done> didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return std::nullopt; }
};
