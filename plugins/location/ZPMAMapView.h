#pragma once
// The map view on the map service kit: it makes and configures the kit's map view (filling
// its bounds), keeps the shapes shown on it, supplies the kit's renderers and turns the kit's
// callbacks into the base class's events. Objects on its lists point back to it through
// belongMapview. Made with std::make_shared; main thread only.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/mapservice/MapServiceMapViewDelegate.h"
#include "plugins/location/ZPMapView.h"

class MapServiceMapView;
class VNMapMarkerArena;
class ZPGISOverlay;
class ZPMapMarker;
class ZPMapOverlay;

class ZPMAMapView : public ZPMapView, public MapServiceMapViewDelegate {
 public:
  ~ZPMAMapView() override;

  // The kit's map view, for the objects on it to call the kit directly.
  std::shared_ptr<MapServiceMapView> mapView() const { return mapView_; }
  const std::vector<std::shared_ptr<ZPMapOverlay>>& shapes() const { return shapes_; }
  const std::vector<std::shared_ptr<ZPGISOverlay>>& routes() const { return routes_; }
  // In the order they were added.
  std::vector<std::shared_ptr<ZPMapMarker>> markers() const { return {markers_.begin(), markers_.end()}; }

  // ---- engine operations ----
  void initWithFrame(const CGRect& frame, const nlohmann::json& params) override;
  int64_t zoomLevel() const override;
  void setZoomLevel(int64_t zoom) override;
  CLLocationCoordinate2D centerCoordinate() const override;
  void setCenterCoordinate(CLLocationCoordinate2D center, bool animated) override;
  void setShowsUserLocation(bool on) override;
  bool showsUserLocation() const override;
  CLLocationCoordinate2D convertPointToCoordinate(CGPoint point, const UIView* fromView) const override;

  // ---- page methods ----
  ZPSyncResult setMapTypeJS(const nlohmann::json& args) override;
  ZPSyncResult showUserLocationJS(const nlohmann::json& args);
  ZPSyncResult setTrafficJS(const nlohmann::json& args) override;
  ZPSyncResult addOverlayJS(const nlohmann::json& args);
  ZPSyncResult removeOverlayJS(const nlohmann::json& args);
  ZPSyncResult clearOverlaysJS(const nlohmann::json& args);
  ZPSyncResult resetJS(const nlohmann::json& args);
  ZPSyncResult getBoundsJS(const nlohmann::json& args);

  // ---- markers ----
  void addMarker(const std::shared_ptr<ZPMapMarker>& marker);
  void removeMarker(const std::shared_ptr<ZPMapMarker>& marker);

  // ---- shapes ----
  void addMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape);
  void removeMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape);
  void setMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape, bool isVisable);
  // The kit's renderer now drawing the shape, or none.
  std::shared_ptr<MapServiceOverlayRenderer> viewForOverlay(const std::shared_ptr<ZPMapOverlay>& shape) const;
  // ---- routes: their markers (annotations) and their line (an overlay) ----
  void addGISOverlay(const std::shared_ptr<ZPGISOverlay>& route);
  void removeGISOverlay(const std::shared_ptr<ZPGISOverlay>& route);
  // Shows or hides a route's markers and their views, and puts its line on or off the map.
  void setGISOverlay(const std::shared_ptr<ZPGISOverlay>& route, bool isVisable);

  void removeAllOverlay();
  std::vector<std::string> close() override;

  void layoutSubviews() override;

  // ---- from the kit ----
  std::shared_ptr<MapServiceOverlayRenderer> rendererForOverlay(MapServiceMapView&,
                                                                const std::shared_ptr<MapServiceOverlay>&) override;
  std::shared_ptr<MapServiceAnnotationView> viewForAnnotation(MapServiceMapView&,
                                                              const std::shared_ptr<MapServiceAnnotation>&) override;
  std::optional<Done> didSelectAnnotationView(MapServiceMapView&, MapServiceAnnotationView& view) override;
  std::optional<Done> didDeselectAnnotationView(MapServiceMapView&, MapServiceAnnotationView& view) override;
  std::optional<Done> didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView& view) override;
  std::optional<Done> didUpdateUserLocation(MapServiceMapView&, const MapServiceUserLocation&, bool) override;
  std::optional<Done> didFailToLocateUserWithError(MapServiceMapView&, const NSError&) override;
  std::optional<Done> regionDidChangeAnimated(MapServiceMapView&, bool, bool) override;
  std::optional<Done> didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D) override;
  std::optional<Done> mapViewRequireLocationAuth(CLLocationManager& manager) override;

 private:
  std::shared_ptr<NSObject> registeredObject(const nlohmann::json& args) const;
  // Where a new marker view goes: blocks of room once the map holds many markers, else the heap (null).
  std::shared_ptr<VNMapMarkerArena> roomForMarkerView();

  std::shared_ptr<MapServiceMapView> mapView_;
  std::vector<std::shared_ptr<ZPMapOverlay>> shapes_;
  std::vector<std::shared_ptr<ZPGISOverlay>> routes_;
  // Each marker keeps its place here (ZPMapMarker::mapPlace), so a page removing many markers
  // one call at a time stays linear.
  std::list<std::shared_ptr<ZPMapMarker>> markers_;
  // The block new marker views are made in; earlier blocks go with the last of their views.
  std::shared_ptr<VNMapMarkerArena> markerViewRoom_;
};
