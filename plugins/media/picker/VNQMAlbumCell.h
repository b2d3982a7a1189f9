#pragma once
// A row of the album list: the album's poster, its name followed by "  (count)", and a thin
// line at the bottom. The parts are made on first use. Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/UITableViewCell.h"

class UIButton;
class VNQMAlbumModel;

class VNQMAlbumCell : public UITableViewCell {
 public:
  using Block = std::function<void(VNQMAlbumCell&, UIImageView&, UILabel&)>;

  VNQMAlbumCell(UITableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<VNQMAlbumModel>& model() const { return model_; }
  // Shows the name and count and asks the image manager for the poster.
  void setModel(std::shared_ptr<VNQMAlbumModel> model);
  std::shared_ptr<UIImageView> posterImageView();
  std::shared_ptr<UILabel> titleLabel();
  std::shared_ptr<UIView> bottomView();
  // The count badge the album list tints with the picker's theme colour.
  std::shared_ptr<UIButton> selectedCountButton();

  Block albumCellDidSetModelBlock;
  Block albumCellDidLayoutSubviewsBlock;

  // "Name  (n)", as the row shows it.
  static std::string titleText(const VNQMAlbumModel& model);

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<VNQMAlbumModel> model_;
  std::weak_ptr<UIImageView> posterImageView_;
  std::weak_ptr<UILabel> titleLabel_;
  std::weak_ptr<UIView> bottomView_;
  std::shared_ptr<UIButton> selectedCountButton_;
};
