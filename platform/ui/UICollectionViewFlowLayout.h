#pragma once
// The flow layout: items in lines (rows when scrolling vertically, columns horizontally),
// each line filled left to right with the inter-item spacing at least, lines apart by the
// line spacing, sections inset, a section's header and footer sizes before and after it.
// Sizes, spacings and insets come from the delegate's answers or the layout's own values.
// Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/UICollectionViewLayout.h"

enum class UICollectionViewScrollDirection : int64_t { Vertical = 0, Horizontal = 1 };

class UICollectionViewFlowLayout : public UICollectionViewLayout {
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
  // Stored only: items take their given sizes.
  CGSize estimatedItemSize() const { return estimatedItemSize_; }
  void setEstimatedItemSize(CGSize s) { estimatedItemSize_ = s; }
  // Only the size across the scrolling direction counts (headers and footers show nothing).
  CGSize headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(CGSize s) { headerSize_ = s; }
  CGSize footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(CGSize s) { footerSize_ = s; }

  Result layoutItems(CGSize viewSize, const std::vector<int64_t>& itemsPerSection,
                     const UICollectionViewLayoutQuestions& questions) const override;
  // The same with the item sizes only.
  Result layout(CGSize viewSize, const std::vector<int64_t>& itemsPerSection,
                const std::function<CGSize(const NSIndexPath&)>& sizeForItem) const;

 private:
  CGSize itemSize_{50, 50};
  double lineSpacing_ = 10, itemSpacing_ = 10;
  UIEdgeInsets sectionInset_;
  CGSize estimatedItemSize_, headerSize_, footerSize_;
  UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirection::Vertical;
};
