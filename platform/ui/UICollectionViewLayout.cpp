/*
 * Gives each section as many zero frames as its count, and passes an invalidation on to the owning
 * view if that still exists.
 */
#include "platform/ui/UICollectionViewLayout.h"

#include <algorithm>

#include "platform/ui/UICollectionView.h"

UICollectionViewLayout::Result UICollectionViewLayout::layoutItems(CGSize, const std::vector<int64_t>& itemsPerSection,
                                                                   const UICollectionViewLayoutQuestions&) const {
  Result out;
  // A negative count becomes an empty section; cast to size_t it would turn huge.
  for (auto count : itemsPerSection) out.frames.emplace_back(size_t(std::max<int64_t>(0, count)), CGRectZero);
  return out;
}

void UICollectionViewLayout::invalidateLayout() {
  if (auto view = collectionView()) view->layoutInvalidated();
}
