/*
 * Fills a table row from an album model and lays out its poster, title and bottom line. setModel
 * writes the title, requests the poster and asks for a layout pass, which places the parts by
 * fixed offsets. Each of the two steps ends by calling an optional block with the poster and the
 * title label, so the owner can adjust them.
 */
#include "plugins/media/picker/VNQMAlbumCell.h"

#include <cmath>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextAttributes.h"
#include "platform/ui/UITextStyle.h"
#include "plugins/media/picker/UIColorVNQMRGB.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMImageManager.h"

VNQMAlbumCell::VNQMAlbumCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(qm_rgb(41, 41, 41));
  auto frame = this->frame();
  frame.size.width = UIScreen::mainScreen().bounds().size.width;
  setFrame(frame);
  setAccessoryType(UITableViewCellAccessoryType::None);
}

namespace {
// Two spaces come before the bracket, so an album "Trip" of 12 reads "Trip  (12)".
std::string countText(const VNQMAlbumModel& model) { return "  (" + std::to_string(model.count()) + ")"; }
}  // namespace

std::string VNQMAlbumCell::titleText(const VNQMAlbumModel& model) { return model.name() + countText(model); }

std::shared_ptr<UILabel> VNQMAlbumCell::titleLabel() {
  // The content view owns the label and the cell only watches it; were the label removed and
  // released, the next call would make a new one. The poster and the bottom line work the same
  // way.
  if (auto label = titleLabel_.lock()) return label;
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::boldSystemFontOfSize(17));
  label->setTextColor(UIColor::blackColor());
  label->setTextAlignment(NSTextAlignmentLeft);
  contentView()->addSubview(label);
  titleLabel_ = label;
  return label;
}

std::shared_ptr<UIImageView> VNQMAlbumCell::posterImageView() {
  if (auto poster = posterImageView_.lock()) return poster;
  auto poster = std::make_shared<UIImageView>();
  poster->setContentMode(UIViewContentMode::ScaleAspectFill);
  poster->setClipsToBounds(true);
  contentView()->addSubview(poster);
  posterImageView_ = poster;
  return poster;
}

std::shared_ptr<UIView> VNQMAlbumCell::bottomView() {
  if (auto line = bottomView_.lock()) return line;
  auto line = std::make_shared<UIView>();
  line->setBackgroundColor(UIColor::grayColor());
  contentView()->addSubview(line);
  bottomView_ = line;
  return line;
}

std::shared_ptr<UIButton> VNQMAlbumCell::selectedCountButton() {
  // Held strongly because it is not added to a view here; a weak pointer would lose it at once.
  if (!selectedCountButton_) selectedCountButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  return selectedCountButton_;
}

void VNQMAlbumCell::setModel(std::shared_ptr<VNQMAlbumModel> model) {
  model_ = std::move(model);
  // A null model is stored, but the row keeps the text and poster it had.
  if (!model_) return;
  const UIFont font = UIFont::systemFontOfSize(16);
  NSAttributedString title(model_->name(), NSTextAttributesMake(font, qm_rgb(217, 217, 217)));
  title.appendAttributedString(
      NSAttributedString(countText(*model_), NSTextAttributesMake(font, UIColor::lightGrayColor())));
  titleLabel()->setAttributedText(title);
  std::weak_ptr<VNQMAlbumCell> weak = weakAs<VNQMAlbumCell>();
  // Rows are reused, so a poster may arrive after the cell has moved on to another album;
  // comparing with the model it was requested for drops such late images.
  auto shown = model_;
  VNQMImageManager::manager()->getPostImageWithAlbumModel(*model_, [weak, shown](std::shared_ptr<UIImage> image) {
    auto self = weak.lock();
    if (self && self->model_ == shown) self->posterImageView()->setImage(std::move(image));
  });
  // Runs whether or not the poster has arrived, so the block cannot count on an image being set.
  if (albumCellDidSetModelBlock) albumCellDidSetModelBlock(*this, *posterImageView(), *titleLabel());
  setNeedsLayout();
}

void VNQMAlbumCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGSize size = bounds().size;
  // "Ag" has both an ascender and a descender, so its height fits a full line; rounding up avoids
  // clipping.
  const double lineHeight = std::ceil(TextLayout::measure("Ag", UITextStyleMake(titleLabel()->font())).height);
  // Starts 10 points right of the 50-point poster and leaves 70 free at the right: a row 375 wide
  // gives a label of 245, from 60 to 305.
  titleLabel()->setFrame(CGRectMake(60, (size.height - lineHeight) / 2, size.width - 80 - 50, lineHeight));
  posterImageView()->setFrame(CGRectMake(0, 0, 50, 50));
  bottomView()->setFrame(CGRectMake(0, size.height - 0.5, size.width, 0.5));
  if (albumCellDidLayoutSubviewsBlock) albumCellDidLayoutSubviewsBlock(*this, *posterImageView(), *titleLabel());
}
