#pragma once
// The process-wide settings of the sticker display (tab title colours, cell size and margin,
// placeholder and failure pictures) and the concurrent queue "dyr.ConfigTool.queue" on which
// sticker data is read and decoded. Created by the first shareInstance, dropped by free.
// Settings are changed on the main queue; work on the queue only reads them.
#include <memory>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIColor.h"

class DispatchQueue;
class UIImage;

class YRConfigTool {
 public:
  static std::shared_ptr<YRConfigTool> shareInstance();
  static void free();
  YRConfigTool();

  // Read while none is set: red (selected) and white (the others), stored then.
  UIColor selectTitleColor();
  void setSelectTitleColor(std::optional<UIColor> color) { selectTitleColor_ = color; }
  UIColor normalTitleColor();
  void setNormalTitleColor(std::optional<UIColor> color) { normalTitleColor_ = color; }
  double itemMargin() const { return itemMargin_; }
  void setItemMargin(double margin) { itemMargin_ = margin; }
  std::shared_ptr<DispatchQueue> concurrentQueue() const { return concurrentQueue_; }
  std::shared_ptr<UIImage> normalImage() const { return normalImage_; }
  void setNormalImage(std::shared_ptr<UIImage> image) { normalImage_ = std::move(image); }
  std::shared_ptr<UIImage> failureImage() const { return failureImage_; }
  void setFailureImage(std::shared_ptr<UIImage> image) { failureImage_ = std::move(image); }
  CGSize itemSize() const { return itemSize_; }
  void setItemSize(CGSize size) { itemSize_ = size; }

 private:
  void _normalInit();

  std::optional<UIColor> selectTitleColor_;
  std::optional<UIColor> normalTitleColor_;
  double itemMargin_ = 0;
  std::shared_ptr<DispatchQueue> concurrentQueue_;
  std::shared_ptr<UIImage> normalImage_;
  std::shared_ptr<UIImage> failureImage_;
  CGSize itemSize_;
};
