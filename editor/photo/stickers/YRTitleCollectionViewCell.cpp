/*
 * Shows a tab's title in a single label that fills the cell. The content view owns the label and
 * the cell holds it weakly, so each use checks that it is still there. Text and font come from the
 * model given to setCellData, while the colour comes only from showAnimationOfProgress, which
 * reads both ends from the shared configuration at each call.
 */
#include "editor/photo/stickers/YRTitleCollectionViewCell.h"

#include "editor/photo/bars/UIColorTransformColor.h"
#include "editor/photo/stickers/YRCollectionViewTitleModel.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "platform/ui/UILabel.h"

std::shared_ptr<YRTitleCollectionViewCell> YRTitleCollectionViewCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<YRTitleCollectionViewCell>(frame);
  cell->contentView()->setBackgroundColor(UIColor::clearColor());
  cell->_createCustomView();
  return cell;
}

void YRTitleCollectionViewCell::_createCustomView() {
  auto label = std::make_shared<UILabel>(CGRectZero);
  label->setNumberOfLines(1);
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setTextColor(UIColor::whiteColor());
  contentView()->addSubview(label);
  label_ = label;
}

void YRTitleCollectionViewCell::layoutSubviews() {
  YRBaseCollectionViewCell::layoutSubviews();
  if (auto l = label()) l->setFrame(contentView()->bounds());
}

void YRTitleCollectionViewCell::setCellData(std::shared_ptr<NSObject> data) {
  YRBaseCollectionViewCell::setCellData(data);
  auto model = std::dynamic_pointer_cast<YRCollectionViewTitleModel>(data);
  auto l = label();
  if (!model || !l) return;
  l->setText(model->title().value_or(""));
  l->setFont(model->font());
}

// Both directions take the same progress, so two tabs can cross-fade on one number: at 0.25 the
// tab being selected is a quarter of the way to the selected colour, the other a quarter of the
// way back.
void YRTitleCollectionViewCell::showAnimationOfProgress(double progress, bool select) {
  auto config = YRConfigTool::shareInstance();
  const UIColor normal = config->normalTitleColor(), selected = config->selectTitleColor();
  if (auto l = label())
    l->setTextColor(select ? colorTransformFrom(normal, selected, progress) : colorTransformFrom(selected, normal, progress));
}

void YRTitleCollectionViewCell::prepareForReuse() {
  YRBaseCollectionViewCell::prepareForReuse();
  if (auto l = label()) l->setText("");
}
