/*
 * Keeps an annotation view's size, its image view and the map's layout in step as the app changes
 * its properties. Setting an image resizes the view and then fits the image view to it, while a
 * new centre offset only asks the superview for another layout. Reuse identifiers are interned in
 * one process-wide set, so a view holds just a pointer.
 */
#include "platform/kits/mapservice/MapServiceAnnotationView.h"

#include <mutex>
#include <unordered_set>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace {
// is_transparent, here and in equal_to<>, lets find take the string_view without building a
// string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The lasting text of an identifier; apps use a handful, so they are kept for the process.
const std::string* sharedIdentifier(std::string_view identifier) {
  static std::mutex mutex;
  static std::unordered_set<std::string, TextHash, std::equal_to<>> texts;  // nodes stay put
  std::lock_guard lock(mutex);
  auto found = texts.find(identifier);
  if (found == texts.end()) found = texts.emplace(identifier).first;
  return &*found;
}
}  // namespace

MapServiceAnnotationView::MapServiceAnnotationView(std::shared_ptr<MapServiceAnnotation> annotation,
                                                   std::string_view reuseIdentifier)
    : annotation_(annotation), reuseIdentifier_(sharedIdentifier(reuseIdentifier)) {}

// A null image leaves the view's bounds as they were, but still clears the picture in the image
// view.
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

// The animated flag is ignored; setting the same state again does not redraw.
void MapServiceAnnotationView::setSelected(bool selected, bool) {
  if (selected == selected_) return;
  selected_ = selected;
  setNeedsDisplay();
}
