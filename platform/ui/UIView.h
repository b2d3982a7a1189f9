#pragma once
// A rectangle on screen with a tree of subviews. Parents hold children strongly; a child
// points to its parent weakly. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIResponder.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class UIView : public UIResponder {
 public:
  UIView() = default;
  explicit UIView(const CGRect& frame) : frame_(frame) {}

  CGRect frame() const { return frame_; }
  void setFrame(const CGRect& frame);
  CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }
  std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = color; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();

  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();

  // The platform's animation block: changes between begin and commit are animated. The
  // headless layer applies them at once; the animation engine arrives with the UI layer.
  static void beginAnimations();
  static void commitAnimations();
  static int animationBlocksCommitted();

 protected:
  virtual void layoutSubviews() {}

 private:
  CGRect frame_;
  std::optional<UIColor> backgroundColor_;
  bool hidden_ = false;
  bool needsLayout_ = false;
  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIView>> subviews_;
};
