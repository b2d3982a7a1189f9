#pragma once
// The base of the sticker display's cells: the item the cell shows, cleared on reuse. Each
// subclass registers and dequeues under its own class name. Main thread only; owned by its
// collection view.
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UICollectionViewCell.h"

class YRBaseCollectionViewCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;

  const std::shared_ptr<NSObject>& cellData() const { return cellData_; }
  virtual void setCellData(std::shared_ptr<NSObject> data) { cellData_ = std::move(data); }
  void prepareForReuse() override {
    UICollectionViewCell::prepareForReuse();
    cellData_ = nullptr;
  }

 private:
  std::shared_ptr<NSObject> cellData_;
};
