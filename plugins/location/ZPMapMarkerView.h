#pragma once
// The view of a marker on the map: its icon (the kit's red pin when it has none that loads)
// with its label under it, or its animation frames; the bubble opens above it while it is
// selected, and taps on the marker or on the bubble are written as script into the page that
// made the marker. Main thread only; the kit's map view owns it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "plugins/location/ZPMapBubbleView.h"

class UIImage;
class UIImageView;
class UILabel;
class VNMapMarkerArena;
class ZPMapMarker;

class ZPMapMarkerView : public MapServiceAnnotationView, public ZPMapBubbleViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "io_vantorel_map_markerView";
  // `room`, when given, holds the view and the parts it makes (a map with many markers).
  ZPMapMarkerView(std::shared_ptr<MapServiceAnnotation> annotation, std::string_view reuseIdentifier,
                  std::shared_ptr<VNMapMarkerArena> room = nullptr);
  static std::shared_ptr<ZPMapMarkerView> initWithAnnotation(std::shared_ptr<MapServiceAnnotation> annotation,
                                                             std::string_view reuseIdentifier,
                                                             const std::shared_ptr<VNMapMarkerArena>& room = nullptr);

  std::shared_ptr<UIImageView> portraitImageView() const { return portraitImageView_; }
  std::shared_ptr<UILabel> nameLabel() const { return nameLabel_; }
  std::shared_ptr<UIImageView> annotationImageView() const { return annotationImageView_; }
  std::shared_ptr<ZPMapBubbleView> calloutView() const { return calloutView_; }
  std::string name() const;
  void setName(const std::string& name);
  std::shared_ptr<UIImage> portrait() const;
  void setPortrait(const std::shared_ptr<UIImage>& image);

  // Shows the marker's frames, or its icon and label, and lays out again.
  void reload();
  void reloadLabel(bool label, bool loadIcon);
  void reloadBubble() { reloadBubbleLabel(true, true); }
  void reloadBubbleLabel(bool label, bool loadIcon);
  // The user tapped the marker.
  void doClickForEvt();

  // A view taken again from the pool makes its bubble anew.
  void prepareForReuse() override;
  void setSelected(bool selected, bool animated) override;
  bool pointInside(CGPoint point) const override;
  void layoutSubviews() override;
  void click(ZPMapBubbleView& bubble) override;

 private:
  std::shared_ptr<ZPMapMarker> marker() const;
  void write(const std::string& script) const;
  void placeBubble();

  std::shared_ptr<VNMapMarkerArena> room_;
  std::shared_ptr<UIImageView> portraitImageView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIImageView> annotationImageView_;
  std::shared_ptr<ZPMapBubbleView> calloutView_;
};
