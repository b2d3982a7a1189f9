#include "platform/ui/UIView.h"

#include <algorithm>

namespace {
int committedBlocks = 0;  // main thread only
}

void UIView::setFrame(const CGRect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  setNeedsLayout();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this) return;
  auto keep = view;
  view->removeFromSuperview();
  view->superview_ = selfAs<UIView>();
  subviews_.push_back(std::move(keep));
  setNeedsLayout();
}

void UIView::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                 siblings.end());
  superview_.reset();
}

void UIView::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  for (const auto& child : subviews_) child->layoutIfNeeded();
}

void UIView::beginAnimations() {}
void UIView::commitAnimations() { ++committedBlocks; }
int UIView::animationBlocksCommitted() { return committedBlocks; }
