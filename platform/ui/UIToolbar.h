#pragma once
// A bar of bar button items, left to right; flexible spaces share the room that is left.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

class UIToolbar : public UIView {
 public:
  UIToolbar();
  explicit UIToolbar(const CGRect& frame);

  const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
  // The view standing for an item (its button or custom view), or null for spaces.
  std::shared_ptr<UIView> viewForItem(const UIBarButtonItem& item) const;

 protected:
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<UIBarButtonItem>> items_;
  std::vector<std::shared_ptr<UIView>> views_;  // one per item; null for spaces
};
