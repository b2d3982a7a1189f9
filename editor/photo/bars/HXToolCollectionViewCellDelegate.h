#pragma once
// Hears a tap on a tool cell's button (the edit toolbar). Required.
class HXToolCollectionViewCell;

class HXToolCollectionViewCellDelegate {
 public:
  virtual ~HXToolCollectionViewCellDelegate() = default;
  virtual void hx_edit_toolBar_buttonClick(HXToolCollectionViewCell& cell) = 0;
};
