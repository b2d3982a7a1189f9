/*
 * Creates a row's subviews on first request, places them during layout, and paints the highlight,
 * separator and accessory mark straight into the cell. The labels and the image go into the
 * content view, so a cell holds only the parts that were asked for. Layout keeps the content view
 * 30 points short of the right end when there is an accessory, and drawing puts the mark in that
 * strip.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/graphics/CGContext.h"

std::shared_ptr<UIView> UITableViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<UIView>(bounds());
    addSubview(contentView_);
  }
  return contentView_;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<UILabel>();
    contentView()->addSubview(textLabel_);
  }
  return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<UILabel>();
    detailTextLabel_->setTextColor(UIColor::grayColor());
    detailTextLabel_->setFont(UIFont::systemFontOfSize(style_ == UITableViewCellStyle::Subtitle ? 12 : 17));
    if (style_ == UITableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(detailTextLabel_);
  }
  return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    contentView()->addSubview(imageView_);
  }
  return imageView_;
}

void UITableViewCell::layoutSubviews() {
  auto b = bounds();
  const double accessory = accessory_ == UITableViewCellAccessoryType::None ? 0 : 30;
  contentView()->setFrame(CGRectMake(0, 0, b.size.width - accessory, b.size.height));
  double x = 15;
  // Looks at the field because the accessor would create an image view in every cell laid out.
  if (imageView_ && imageView_->image()) {
    // A square with at least 4 points free above and below: in a 44-point row a 60-point image
    // gets side 36, and the text then starts at 15 + 36 + 15 = 66.
    const double side = std::min(b.size.height - 8, imageView_->image()->size().height);
    imageView_->setFrame(CGRectMake(x, (b.size.height - side) / 2, side, side));
    x += side + 15;
  }
  // With that image and an accessory, a cell 300 wide leaves 300 - 30 - 66 - 15 = 189; a very
  // narrow cell gets 0, not a negative width.
  const double width = std::max(0.0, b.size.width - accessory - x - 15);
  // An empty detail text counts as no detail, so the text label keeps the whole space.
  const bool detail = detailTextLabel_ && !detailTextLabel_->text().empty();
  if (textLabel_) {
    if (detail && style_ == UITableViewCellStyle::Subtitle) {
      textLabel_->setFrame(CGRectMake(x, 4, width, b.size.height / 2 - 2));
      detailTextLabel_->setFrame(CGRectMake(x, b.size.height / 2, width, b.size.height / 2 - 4));
    } else {
      textLabel_->setFrame(CGRectMake(x, 0, detail ? width / 2 : width, b.size.height));
      if (detail) detailTextLabel_->setFrame(CGRectMake(x + width / 2, 0, width / 2, b.size.height));
    }
  }
}

void UITableViewCell::drawRect(CGContext& ctx, CGRect) {
  auto b = bounds();
  // Painted first, so that the separator and the mark stay visible on the grey.
  if (selected_ && selectionStyle_ != UITableViewCellSelectionStyle::None) ctx.fillRect(b, {0.85, 0.85, 0.85, 1});
  const double left = separatorInset_.left, width = b.size.width - left - separatorInset_.right;
  // Insets that use up the width leave the row without a separator.
  if (width > 0) ctx.fillRect(CGRectMake(left, b.size.height - 0.5, width, 0.5), {0.78, 0.78, 0.8, 1});
  if (accessory_ == UITableViewCellAccessoryType::DisclosureIndicator) {
    TextStyle s;
    s.color = {0.7, 0.7, 0.72, 1};
    s.pointSize = 20;
    ctx.drawText("\u203A", CGRectMake(b.size.width - 24, b.size.height / 2 - 13, 20, 26), s);
  } else if (accessory_ == UITableViewCellAccessoryType::Checkmark) {
    TextStyle s;
    s.color = {0, 122 / 255.0, 1, 1};
    ctx.drawText("\u2713", CGRectMake(b.size.width - 28, b.size.height / 2 - 11, 24, 22), s);
  }
}
