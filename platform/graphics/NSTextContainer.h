#pragma once
// The area text is laid out in: a size (a width of 0 or above 1e7 does not wrap) and the
// padding at both ends of each line. Owned by its layout manager; main thread, like the
// views using it.
#include <memory>

#include "platform/graphics/CGGeometry.h"

class NSLayoutManager;

class NSTextContainer {
 public:
  explicit NSTextContainer(CGSize size = {0, 0}) : size_(size) {}
  CGSize size() const { return size_; }
  void setSize(CGSize size) { size_ = size; }
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double padding) { padding_ = padding; }
  // The manager that lays text out in it (weak; set by NSLayoutManager::addTextContainer).
  std::shared_ptr<NSLayoutManager> layoutManager() const { return layoutManager_.lock(); }
  void setLayoutManager(const std::weak_ptr<NSLayoutManager>& manager) { layoutManager_ = manager; }

 private:
  CGSize size_;
  double padding_ = 5;
  std::weak_ptr<NSLayoutManager> layoutManager_;
};
