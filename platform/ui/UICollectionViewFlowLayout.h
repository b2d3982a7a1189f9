#pragma once
// The flow layout: items in lines (rows when scrolling vertically, columns horizontally),
// each line filled left to right with the inter-item spacing at least, lines apart by the
// line spacing, sections inset. Sizes come from the delegate or itemSize. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIGeometry.h"

enum class UICollectionViewScrollDirection : int64_t { Vertical = 0, Horizontal = 1 };

class UICollectionViewFlowLayout : public NSObject {
 public:
  CGSize itemSize() const { return itemSize_; }
  void setItemSize(CGSize s) { itemSize_ = s; }
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double s) { lineSpacing_ = s; }
  double minimumInteritemSpacing() const { return itemSpacing_; }
  void setMinimumInteritemSpacing(double s) { itemSpacing_ = s; }
  UIEdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(const UIEdgeInsets& i) { sectionInset_ = i; }
  UICollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(UICollectionViewScrollDirection d) { direction_ = d; }

  // The frames of every item, section by section, in a view of `viewSize`; and the content size.
  struct Result {
    std::vector<std::vector<CGRect>> frames;
    CGSize contentSize;
  };
  Result layout(CGSize viewSize, const std::vector<int64_t>& itemsPerSection,
                const std::function<CGSize(const NSIndexPath&)>& sizeForItem) const;

 private:
  CGSize itemSize_{50, 50};
  double lineSpacing_ = 10, itemSpacing_ = 10;
  UIEdgeInsets sectionInset_;
  UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirection::Vertical;
};
