/*
 * Stacks a thumbnail over a title of fixed height. Content and colour arrive separately:
 * setCellData fills the picture and text from a model, and setIsSelectedModel paints the border
 * and title in one of the two stored colours. Both views are held weakly, so they are checked
 * before use.
 */
#include "editor/photo/filters/YRFilterBarCell.h"

#include "editor/photo/filters/YRFilterModel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace {
constexpr double kTitleHeight = 25;
constexpr double kBorderWidth = 2.5;
}  // namespace

std::shared_ptr<YRFilterBarCell> YRFilterBarCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<YRFilterBarCell>(frame);
  cell->createShowImageView_yr();
  return cell;
}

void YRFilterBarCell::createShowImageView_yr() {
  auto content = contentView();
  auto image = std::make_shared<UIImageView>();
  image->setContentMode(UIViewContentMode::ScaleAspectFill);
  image->setClipsToBounds(true);
  image->layer()->setBorderWidth(kBorderWidth);
  content->addSubview(image);
  showImgView_ = image;
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::systemFontOfSize(15));
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setLineBreakMode(NSLineBreakByTruncatingHead);
  content->addSubview(label);
  bottomLab_ = label;
  setIsSelectedModel(false);
}

void YRFilterBarCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const CGRect b = contentView()->bounds();
  auto image = showImgView();
  auto label = bottomLab();
  if (!image || !label) return;
  // In a cell of 100 by 100 the picture gets the upper 75 and the title the lower 25, inset to a
  // width of 95.
  image->setFrame(CGRectMake(b.origin.x, b.origin.y, b.size.width, b.size.height - kTitleHeight));
  label->setFrame(CGRectMake(2.5, CGRectGetMaxY(image->frame()), b.size.width - 5, kTitleHeight));
}

void YRFilterBarCell::setCellData(const std::shared_ptr<YRFilterModel>& model) {
  // A null model, image or name clears what was shown, so a reused cell keeps nothing of its
  // former model.
  model_ = model;
  if (auto image = showImgView()) image->setImage(model ? model->image : nullptr);
  if (auto label = bottomLab()) label->setText(model && model->name ? *model->name : std::string());
}

void YRFilterBarCell::setIsSelectedModel(bool selected) {
  // The colours are read only here, so a changed colour shows after the next call.
  const UIColor& colour = selected ? selectColor_ : defaultColor_;
  if (auto image = showImgView()) image->layer()->setBorderColor(colour);
  if (auto label = bottomLab()) label->setTextColor(colour);
}
