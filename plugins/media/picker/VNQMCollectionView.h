#pragma once
// The photo grid's collection view: a touch that starts on a control (a cell's select
// button) still lets the grid scroll. Main thread only.
#include "platform/ui/UICollectionView.h"

class VNQMCollectionView : public UICollectionView {
 public:
  using UICollectionView::UICollectionView;
  // YES for controls, else the collection view's own answer (YES).
  bool touchesShouldCancelInContentView(const UIView& view) const;
};
