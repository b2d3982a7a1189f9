/*
 * Draws a trim handle inside `imageRect_`, from an image or as a coloured bar with two grip lines.
 * The setters store their value and ask for a redraw, so a change shows at the next drawing pass.
 */
#include "editor/video/HXResizeImageControl.h"

#include "editor/photo/common/HXSolidCGColor.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

HXResizeImageControl::HXResizeImageControl(const CGRect& frame)
    : HXResizeControl(frame), imageRect_{{0, 0}, frame.size} {}

void HXResizeImageControl::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void HXResizeImageControl::setColor(UIColor color) {
  color_ = color;
  setNeedsDisplay();
}

void HXResizeImageControl::setImageRect(const CGRect& rect) {
  imageRect_ = rect;
  setNeedsDisplay();
}

void HXResizeImageControl::drawRect(CGContext& context, CGRect) {
  if (image_ && image_->CGImage()) {
    context.drawImage(*image_->CGImage(), imageRect_);
    return;
  }
  context.fillRect(imageRect_, HXSolidCGColor(color_), 3);
  const double w = imageRect_.size.width;
  const double y = (imageRect_.size.height - 15) / 2;
  const CGColor grip = HXSolidCGColor(UIColor::colorWithWhite(0.5, 1));
  // The lines are centred on the thirds: a 30 point bar has them start at 9.25 and 19.25.
  for (int i = 1; i <= 2; ++i)
    context.fillRect({{imageRect_.origin.x + w * i / 3 - 0.75, y}, {1.5, 15}}, grip, 1);
}
