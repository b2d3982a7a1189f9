/*
 * Sets up a scroll view without indicators or automatic insets and decides which touches its
 * content keeps.
 */
#include "editor/photo/views/HXScrollView.h"

#include "platform/ui/UIControl.h"

void HXScrollView::hx_customInit() {
  setScrollsToTop(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setContentInsetAdjustmentBehavior(2);  // never
  setAutomaticallyAdjustsScrollIndicatorInsets(false);
}

bool HXScrollView::touchesShouldBegin(const UITouchList&, const std::shared_ptr<UIView>&) { return true; }

// A null view fails the cast too, so the answer for it is true.
bool HXScrollView::touchesShouldCancelInContentView(const std::shared_ptr<UIView>& view) {
  // A scroll view takes touches from anything but controls.
  return !std::dynamic_pointer_cast<UIControl>(view);
}
