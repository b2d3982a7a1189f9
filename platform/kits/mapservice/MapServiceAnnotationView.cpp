#include "platform/kits/mapservice/MapServiceAnnotationView.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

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
  auto view = imageView();
  view->setImage(image_);
  // Bounds and centre, not the frame: the app may have turned the image view.
  const CGSize size = bounds().size;
  view->setBounds({0, 0, size.width, size.height});
  view->setCenter({size.width / 2, size.height / 2});
}

std::shared_ptr<UIImageView> MapServiceAnnotationView::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    insertSubview(imageView_, 0);
  }
  return imageView_;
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
