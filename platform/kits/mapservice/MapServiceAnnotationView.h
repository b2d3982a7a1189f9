#pragma once
// The view a map view shows for one annotation, placed with its centre (moved by
// centerOffset) on the annotation's coordinate. Views leave the map into its reuse pool under
// their reuse identifier. Shows its image in an image view that fills it, so an app can turn
// the image apart from the view. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UIView.h"

class MapServiceAnnotation;
class UIImage;
class UIImageView;

// The drag states, as the kit numbers them.
inline constexpr int64_t MapServiceAnnotationViewDragStateNone = 0;

class MapServiceAnnotationView : public UIView {
 public:
  MapServiceAnnotationView(std::shared_ptr<MapServiceAnnotation> annotation, std::string_view reuseIdentifier);
  // initWithAnnotation:reuseIdentifier:
  static std::shared_ptr<MapServiceAnnotationView> initWithAnnotation(std::shared_ptr<MapServiceAnnotation> annotation,
                                                                      std::string_view reuseIdentifier) {
    return std::make_shared<MapServiceAnnotationView>(std::move(annotation), reuseIdentifier);
  }

  std::shared_ptr<MapServiceAnnotation> annotation() const { return annotation_.lock(); }
  virtual void setAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation) { annotation_ = annotation; }
  const std::string& reuseIdentifier() const { return *reuseIdentifier_; }
  std::shared_ptr<UIImage> image() const { return image_; }
  // Sizes the view and its image view to the image.
  void setImage(std::shared_ptr<UIImage> image);
  // Made on first use, as the view's first subview.
  std::shared_ptr<UIImageView> imageView();
  CGPoint centerOffset() const { return centerOffset_; }
  void setCenterOffset(CGPoint offset);
  // Where a callout stands, from the view's top centre.
  CGPoint calloutOffset() const { return calloutOffset_; }
  void setCalloutOffset(CGPoint offset) { calloutOffset_ = offset; }
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool on) { canShowCallout_ = on; }
  // The stacking order among annotation views, recorded as the app sets it.
  int64_t zIndex() const { return zIndex_; }
  void setZIndex(int64_t zIndex) { zIndex_ = zIndex; }
  bool isDraggable() const { return draggable_; }
  void setDraggable(bool on) { draggable_ = on; }
  int64_t dragState() const { return dragState_; }
  void setDragState(int64_t state) { dragState_ = state; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  int64_t TEST_reuseCount() const { return reuses_; }

  // Called as the view is taken from the pool again.
  virtual void prepareForReuse() { ++reuses_; }

 private:
  std::weak_ptr<MapServiceAnnotation> annotation_;
  // One text per identifier, shared by every view under it: a map may show thousands of views.
  const std::string* reuseIdentifier_;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIImageView> imageView_;
  CGPoint centerOffset_;
  CGPoint calloutOffset_;
  int64_t zIndex_ = 0;
  bool canShowCallout_ = false;
  bool draggable_ = false;
  int64_t dragState_ = MapServiceAnnotationViewDragStateNone;
  bool selected_ = false;
  int64_t reuses_ = 0;
};
