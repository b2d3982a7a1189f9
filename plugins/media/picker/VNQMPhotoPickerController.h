#pragma once
// The photo grid of one album. For now it holds what the controllers that push it set (the
// album, the column count, the first-appearance flag) and shows an empty screen. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/UIViewController.h"

class VNQMAlbumModel;

class VNQMPhotoPickerController : public UIViewController {
 public:
  const std::shared_ptr<VNQMAlbumModel>& model() const { return model_; }
  void setModel(std::shared_ptr<VNQMAlbumModel> model) { model_ = std::move(model); }
  int64_t columnNumber() const { return columnNumber_; }
  void setColumnNumber(int64_t columns) { columnNumber_ = columns; }
  bool isFirstAppear() const { return isFirstAppear_; }
  void setIsFirstAppear(bool first) { isFirstAppear_ = first; }

 private:
  std::shared_ptr<VNQMAlbumModel> model_;
  int64_t columnNumber_ = 4;
  bool isFirstAppear_ = false;
};
