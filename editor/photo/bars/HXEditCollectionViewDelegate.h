#pragma once
// What the edit collection view's owner hears: the inner collection view's scrolling, the
// cells that leave the screen, and the six flow-layout questions, answered instead of the
// stored flow layout's settings. All optional: the default body answers std::nullopt.
#include <cstdint>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/Done.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIGeometry.h"

class UICollectionView;
class UICollectionViewCell;
class UICollectionViewLayout;
class UIScrollView;

class HXEditCollectionViewScrollDelegate {
 public:
  virtual ~HXEditCollectionViewScrollDelegate() = default;
  virtual std::optional<Done> scrollViewDidScroll(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewWillBeginDragging(UIScrollView&) { return std::nullopt; }
  // scrollViewWillEndDragging:withVelocity:targetContentOffset:
  virtual std::optional<Done> scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint* /*target*/) {
    return std::nullopt;
  }
  // scrollViewDidEndDragging:willDecelerate:
  virtual std::optional<Done> scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) { return std::nullopt; }
  virtual std::optional<Done> scrollViewWillBeginDecelerating(UIScrollView&) { return std::nullopt; }
  virtual std::optional<Done> scrollViewDidEndDecelerating(UIScrollView&) { return std::nullopt; }
};

class HXEditCollectionViewDelegate : public HXEditCollectionViewScrollDelegate {
 public:
  // collectionView:didEndDisplayingCell:forItemAtIndexPath:
  virtual std::optional<Done> didEndDisplayingCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath&) {
    return std::nullopt;
  }
  // collectionView:layout:sizeForItemAtIndexPath: and the five per-section questions.
  virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&,
                                                                         int64_t) {
    return std::nullopt;
  }
  virtual std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, int64_t) {
    return std::nullopt;
  }
};
