/*
 * Builds a rounded panel with a picture above one line of text, and switches colour, picture and
 * text together when the selected state changes. customInit creates the subviews once, and
 * layoutSubviews places them from the current bounds. The subviews are held weakly, since the view
 * hierarchy owns them.
 */
#include "editor/photo/stickers/HXMovingRemoveView.h"

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/common/UIViewHXMECommon.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

std::shared_ptr<HXMovingRemoveView> HXMovingRemoveView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXMovingRemoveView>(frame);
  view->customInit();
  return view;
}

void HXMovingRemoveView::customInit() {
  normailColor_ = UIColor::colorWithWhite(0, 0.5);
  selectedColor_ = UIColor::colorWithRed(218 / 255.0, 73 / 255.0, 76 / 255.0, 1);
  setBackgroundColor(UIColor::clearColor());
  setUserInteractionEnabled(false);
  auto content = std::make_shared<UIView>(bounds());
  addSubview(content);
  contentView_ = content;
  auto image = std::make_shared<UIImageView>();
  image->setContentMode(UIViewContentMode::ScaleAspectFit);
  content->addSubview(image);
  imageView_ = image;
  auto label = std::make_shared<UILabel>();
  label->setTextAlignment(1);
  label->setTextColor(UIColor::whiteColor());
  label->setNumberOfLines(1);
  label->setFont(UIFont::systemFontOfSize(15));
  content->addSubview(label);
  label_ = label;
  // Starts from the opposite state so that setSelected(false) gets past its equality check and
  // paints the normal look; the colours and subviews must exist by now.
  selected_ = true;
  setSelected(false);
}

void HXMovingRemoveView::layoutSubviews() {
  const double w = bounds().size.width, h = bounds().size.height;
  HXME_setCornerRadius(*this, float(w * 0.1));
  if (auto content = contentView_.lock()) content->setFrame(bounds());
  // At 200 by 100 the picture takes y 20 to 50 and the text y 60 to 90, leaving 10 between them
  // and 10 below.
  if (auto image = imageView_.lock()) image->setFrame(CGRectMake(10, 20, w - 20, h * 0.6 - 30));
  if (auto label = label_.lock()) label->setFrame(CGRectMake(10, h * 0.6, w - 20, h * 0.4 - 10));
}

void HXMovingRemoveView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // The colours are read only here, so one set through a setter shows at the next change of state.
  if (auto content = contentView_.lock()) content->setBackgroundColor(selected ? selectedColor_ : normailColor_);
  if (auto image = imageView_.lock())
    image->setImage(HXME_imageNamed(selected ? "EditImageStickRemove_HL.png" : "EditImageStickRemove.png"));
  if (auto label = label_.lock())
    label->setText(HXME_localizedStringForKey(selected ? "_HXME_sticker_remove_selected" : "_HXME_sticker_remove_normal"));
}
