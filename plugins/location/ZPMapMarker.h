#pragma once
// A marker of the maps feature ("marker"): a point on a map view with an icon or animation
// frames, a label under them and a bubble that opens when it is selected. Pages change it with
// commands ([command, [arguments]] through updateObject); a command that changes what its view
// is made of takes it off its map view and adds it again, so the map view makes a new view.
// Image paths resolve against the page's base URL and must be readable by pages. Main thread
// only; the plugin's registry owns it, the map view it is on is held weakly.
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/kits/mapservice/MapServicePointAnnotation.h"
#include "plugins/location/ZPMapBubble.h"

class ClassTable;
class JLPathContext;
class UIImage;
class ZPMAMapView;
class ZPMapMarkerView;

class ZPMapMarker : public MapServicePointAnnotation {
 public:
  // Slot 0 is the point ({"longitude", "latitude"}; 0, 0 when it is none).
  static std::shared_ptr<ZPMapMarker> markerWithArray(const nlohmann::json& args, const std::string& baseURL,
                                                      std::weak_ptr<JLPathContext> paths);

  // The annotation's title: the bubble's label.
  std::string title() const override { return bubble_.label; }

  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  const std::string& baseURL() const { return baseURL_; }
  const std::string& label() const { return label_; }
  const std::string& icon() const { return icon_; }
  const ZPMapBubble& bubble() const { return bubble_; }
  const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
  double duration() const { return duration_; }
  bool hidden() const { return hidden_; }
  bool canDraggable() const { return canDraggable_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  std::shared_ptr<ZPMAMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const std::shared_ptr<ZPMAMapView>& mapView) { belongMapview_ = mapView; }
  // Where the marker stands in the list of the map view it is on, kept by that view
  // (ZPMAMapView), so taking it off needs no search; no map when it is on none.
  struct MapPlace {
    const ZPMAMapView* map = nullptr;
    std::list<std::shared_ptr<ZPMapMarker>>::iterator at;
  };
  MapPlace& mapPlace() { return mapPlace_; }
  const std::string& belongWebview() const { return belongWebview_; }
  void setBelongWebview(std::string id) { belongWebview_ = std::move(id); }
  const std::string& createWebviewId() const { return createWebviewId_; }
  void setCreateWebviewId(std::string id) { createWebviewId_ = std::move(id); }

  // The page's command: [name, [arguments]]; anything else is ignored.
  void updateObject(const nlohmann::json& value);

  // The file-system path of a page's image path (readable by pages); empty when none.
  std::string getFullPath(const std::string& path) const;
  // The picture of a path or "http://" / "file://" URL; "@2x" / "@3x" names at that scale.
  static std::shared_ptr<UIImage> getRetainImage(const std::string& pathOrURL);

 private:
  // Each command answers whether the marker must be re-added to its map view.
  bool setPoint(const nlohmann::json& args);
  bool loadImage(const nlohmann::json& args);
  bool loadImageDataURL(const nlohmann::json& args);
  bool setIcons(const nlohmann::json& args);
  bool setIcon(const nlohmann::json& args);
  bool setLabel(const nlohmann::json& args);
  bool setBubble(const nlohmann::json& args);
  bool setDraggable(const nlohmann::json& args);
  bool hideBubble(const nlohmann::json& args);
  bool showOrHide(const nlohmann::json& args);
  bool setBubbleIcon(const nlohmann::json& args);
  bool setBubbleLabel(const nlohmann::json& args);

  // The picture of a data text ("data:...;base64," and the rest, or bare Base64).
  static std::shared_ptr<UIImage> imageOfDataText(const std::string& text);
  std::shared_ptr<UIImage> imageAtPagePath(const std::string& path) const;
  std::shared_ptr<ZPMapMarkerView> markerView();
  void reAdd();

  std::string UUID_;
  std::string baseURL_;
  std::weak_ptr<JLPathContext> paths_;
  std::string label_;
  std::string icon_;
  ZPMapBubble bubble_;
  std::vector<std::shared_ptr<UIImage>> animationImages_;
  double duration_ = 0.5;
  bool hidden_ = false;
  bool canDraggable_ = false;
  bool selected_ = false;
  std::weak_ptr<ZPMAMapView> belongMapview_;
  MapPlace mapPlace_;
  std::string belongWebview_;
  std::string createWebviewId_;
};

void registerZPMapMarker(ClassTable& table);
