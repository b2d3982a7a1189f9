#pragma once
// A view that only carries a dimming mask over its bounds (the margins outside the editing
// area while the clip tool is open). Nothing is dimmed until showMaskLayer is set. Main
// thread only.
#include <memory>

#include "platform/ui/UIView.h"

class HXGridMaskLayer;

class HXSafeAreaMaskView : public UIView {
 public:
  explicit HXSafeAreaMaskView(const CGRect& frame);

  bool showMaskLayer() const { return showMaskLayer_; }
  // Shows the stored rectangle or clears the mask, animated; nothing when unchanged.
  void setShowMaskLayer(bool show);
  std::shared_ptr<HXGridMaskLayer> gridMaskLayer() const { return gridMaskLayer_.lock(); }
  CGRect maskRect() const { return maskRect_; }
  // Stored; passed on (animated) while the mask shows.
  void setMaskRect(const CGRect& rect);

 private:
  bool showMaskLayer_ = false;
  std::weak_ptr<HXGridMaskLayer> gridMaskLayer_;
  CGRect maskRect_;
};
