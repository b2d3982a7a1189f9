#include "platform/kits/mapservice/MapServiceAnnotationView.h"

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

MapServiceAnnotationView::MapServiceAnnotationView(std::shared_ptr<MapServiceAnnotation> annotation,
                                                   std::string reuseIdentifier)
    : annotation_(annotation), reuseIdentifier_(std::move(reuseIdentifier)) {}

void MapServiceAnnotationView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  if (image_) {
    const CGPoint c = center();
    const CGSize size = image_->size();
    setBounds({0, 0, size.width, size.height});
    setCenter(c);
  }
  setNeedsDisplay();
}

void MapServiceAnnotationView::setCenterOffset(CGPoint offset) {
  if (offset.x == centerOffset_.x && offset.y == centerOffset_.y) return;
  centerOffset_ = offset;
  if (auto map = superview()) map->setNeedsLayout();
}

void MapServiceAnnotationView::setSelected(bool selected, bool) {
  if (selected == selected_) return;
  selected_ = selected;
  setNeedsDisplay();
}

void MapServiceAnnotationView::drawRect(CGContext& context, CGRect) {
  if (image_ && image_->CGImage()) context.drawImage(*image_->CGImage(), bounds());
}
