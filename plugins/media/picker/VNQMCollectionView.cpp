#include "plugins/media/picker/VNQMCollectionView.h"

#include "platform/ui/UIControl.h"

bool VNQMCollectionView::touchesShouldCancelInContentView(const UIView& view) const {
  // A scroll view keeps touches that start on a control; the grid takes them too.
  if (dynamic_cast<const UIControl*>(&view)) return true;
  return true;
}
