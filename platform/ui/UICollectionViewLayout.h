#pragma once
// Places a collection view's items. The base puts every item at the zero rectangle (none is
// shown); the flow layout and an app's own layouts override layoutItems. A layout serves the
// collection view it was given to, which it points at weakly. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIGeometry.h"

class UICollectionView;

// The collection view's delegate's per-item and per-section answers (the flow layout's
// delegate); an empty function, or no answer, leaves the layout's own value.
struct UICollectionViewLayoutQuestions {
  std::function<std::optional<CGSize>(const NSIndexPath&)> sizeForItem;
  std::function<std::optional<UIEdgeInsets>(int64_t section)> insetForSection;
  std::function<std::optional<double>(int64_t section)> minimumLineSpacingForSection;
  std::function<std::optional<double>(int64_t section)> minimumInteritemSpacingForSection;
  std::function<std::optional<CGSize>(int64_t section)> referenceSizeForHeaderInSection;
  std::function<std::optional<CGSize>(int64_t section)> referenceSizeForFooterInSection;
};

class UICollectionViewLayout : public NSObject {
 public:
  // The frames of every item, section by section, in a view of `viewSize`; and the content size.
  struct Result {
    std::vector<std::vector<CGRect>> frames;
    CGSize contentSize;
  };
  virtual Result layoutItems(CGSize viewSize, const std::vector<int64_t>& itemsPerSection,
                             const UICollectionViewLayoutQuestions& questions) const;

  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }
  // Set by the collection view the layout is given to.
  void setCollectionView(const std::weak_ptr<UICollectionView>& view) { collectionView_ = view; }
  // The collection view asks for the frames again on its next layout pass.
  void invalidateLayout();

 private:
  std::weak_ptr<UICollectionView> collectionView_;
};
