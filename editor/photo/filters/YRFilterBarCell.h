#pragma once
// A cell of the filter bar: the effect's thumbnail over its title, framed and titled in the
// selected or the default colour. Main thread only; owned by its collection view.
#include <memory>
#include <string>

#include "platform/ui/UICollectionViewCell.h"

class UIImageView;
class UILabel;
struct YRFilterModel;

class YRFilterBarCell : public UICollectionViewCell {
 public:
  static std::string identifier() { return "YRFilterBarCell"; }
  static std::shared_ptr<YRFilterBarCell> initWithFrame(const CGRect& frame);
  explicit YRFilterBarCell(const CGRect& frame) : UICollectionViewCell(frame) {}

  UIColor defaultColor() const { return defaultColor_; }
  void setDefaultColor(const UIColor& c) { defaultColor_ = c; }
  UIColor selectColor() const { return selectColor_; }
  void setSelectColor(const UIColor& c) { selectColor_ = c; }
  std::shared_ptr<UIImageView> showImgView() const { return showImgView_.lock(); }
  std::shared_ptr<UILabel> bottomLab() const { return bottomLab_.lock(); }
  // The model the cell shows now, so a late thumbnail can tell whether it still belongs here.
  std::shared_ptr<YRFilterModel> model() const { return model_.lock(); }

  void setCellData(const std::shared_ptr<YRFilterModel>& model);
  void setIsSelectedModel(bool selected);

 protected:
  void layoutSubviews() override;

 private:
  void createShowImageView_yr();

  UIColor defaultColor_ = UIColor::systemGrayColor();
  UIColor selectColor_ = UIColor::systemBlueColor();
  std::weak_ptr<UIImageView> showImgView_;
  std::weak_ptr<UILabel> bottomLab_;
  std::weak_ptr<YRFilterModel> model_;
};
