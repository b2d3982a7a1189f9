#pragma once
// The map controller behind the native-page map component: it makes the kit's map view,
// applies the page's attributes in their fixed order, keeps markers (normal ones on the map,
// clustering ones in a quadtree shown through clusters), shapes, ground overlays and controls,
// supplies the views of markers, clusters and the user's position, answers the camera
// queries, animates markers and turns the map's reports into the component's events.
//
// Threads: everything runs on the main thread except the marker and clustering tasks of the
// serial queue "vn.map.amap". The marker dictionaries and the quadtree are shared by both and
// guarded by markersMutex_; every quadtree build runs on the queue. A marker task keeps the
// controller alive until its main-queue step has run; clustering tasks and their follow-ups
// hold it weakly and do nothing once it is gone. The component owns the controller; the
// controller owns its map view.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceMapViewDelegate.h"
#include "platform/location/CLLocation.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"
#include "plugins/location/VNAnnotationViewDelegate.h"
#include "plugins/location/VNCoordinateQuadTree.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/VNMapProtocol.h"

class DispatchQueue;
class MapServiceAnnotationView;
class UIImage;
class VNAMapGroundOverlay;
class VNAMapMarker;
class VNClusterAnnotation;
class VNCoordinateQuadTree;
class VNMapControl;
class WXComponent;
class WXImageOperationProtocol;
class MapServiceOverlay;
struct MapServiceMapRect;

class VNMap : public NSObject,
              public VNMapProtocol,
              public MapServiceMapViewDelegate,
              public VNAnnotationViewDelegate {
 public:
  using Markers = std::map<std::string, std::shared_ptr<VNAMapMarker>>;
  using CustomCallouts = std::map<std::string, std::shared_ptr<WXComponent>>;

  static constexpr const char* kMarkerReuseIdentifier = "VNAMapMarkerReuseIndentifier";
  static constexpr const char* kClusterReuseIdentifier = "VNClusterAnnotationReuseID";
  static constexpr const char* kUserLocationReuseIdentifier = "userLocationStyleReuseIndetifier";
  static constexpr const char* kQueueLabel = "vn.map.amap";
  // Marker lists this long make their markers in one arena (VNMapMarkerArena).
  static constexpr size_t kArenaMarkers = VNMapMarkerArena::kObjectsWorthAnArena;
  // Between a region report and its delayed check.
  static constexpr double kRegionCheckDelay = 0.1;

  ~VNMap() override;

  // ---- VNMapProtocol ----
  std::shared_ptr<MapServiceMapView> creatMapview() override;
  void setMapAttribute(const nlohmann::json& attributes) override;
  nlohmann::json getCenterLocation() override;
  nlohmann::json getUserLocation() override;
  nlohmann::json getRegion() override;
  nlohmann::json getScale() override;
  nlohmann::json getSkew() override;
  nlohmann::json getRotate() override;
  nlohmann::json setIncludePoints(const nlohmann::json& info) override;
  nlohmann::json moveToLocation(const nlohmann::json& info) override;
  nlohmann::json addMarkers(nlohmann::json info) override;
  nlohmann::json removeMarkers(const nlohmann::json& info) override;
  nlohmann::json configMarkerCluster(const nlohmann::json& info) override;
  nlohmann::json removeGroundOverlay(const nlohmann::json& info) override;
  void translateMarker(const nlohmann::json& info, Block block) override;
  void moveAlong(const nlohmann::json& info, Block block) override;
  void addGroundOverlay(const nlohmann::json& info, Block block) override;
  void updateGroundOverlay(const nlohmann::json& info, Block block) override;
  void setLocMarkerIcon(const nlohmann::json& path, Block block) override;
  void on(const std::string& event, WXModuleKeepAliveCallback block) override;
  void updateMarkers() override;

  std::shared_ptr<WXSDKInstance> weexInstance() const override { return weexInstance_.lock(); }
  void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) override { weexInstance_ = std::move(instance); }
  const EventHandle& eventHandle() const override { return eventHandle_; }
  void setEventHandle(EventHandle handle) override { eventHandle_ = std::move(handle); }
  bool rotateCausedByUpdate() const override { return rotateCausedByUpdate_; }
  void setRotateCausedByUpdate(bool on) override { rotateCausedByUpdate_ = on; }
  bool skewCausedByUpdate() const override { return skewCausedByUpdate_; }
  void setSkewCausedByUpdate(bool on) override { skewCausedByUpdate_ = on; }

  // A page point {"latitude", "longitude"} (a null value counts as 0); none without both keys.
  static std::optional<CLLocationCoordinate2D> coordinateOfPoint(const nlohmann::json& point);

  // ---- what the component and tests reach ----
  std::shared_ptr<MapServiceMapView> mapView() const { return mapView_; }
  const std::optional<CustomCallouts>& customCallout() const { return customCallout_; }
  void setCustomCallout(CustomCallouts callouts) { customCallout_ = std::move(callouts); }
  void handleMapEvent(const std::string& name, const std::optional<nlohmann::json>& params = std::nullopt);
  // Copies, taken under the lock.
  Markers normalMarkers() const;
  Markers joinClusterMarkers() const;
  const std::vector<std::shared_ptr<MapServiceOverlay>>& polylines() const { return polylines_; }
  const std::vector<std::shared_ptr<MapServiceOverlay>>& polygons() const { return polygons_; }
  const std::vector<std::shared_ptr<MapServiceOverlay>>& circles() const { return circles_; }
  const std::vector<std::shared_ptr<VNMapControl>>& controls() const { return controls_; }
  bool canSendRegionchangeEvent() const { return canSendRegionchangeEvent_; }
  bool clusterEnableDefaultStyle() const { return clusterEnableDefaultStyle_; }
  bool clusterZoomOnClick() const { return clusterZoomOnClick_; }
  double clusterGridSize() const { return clusterGridSize_; }
  std::shared_ptr<MapServiceAnnotationView> userLocationAnnotationView() const { return userLocationAnnotationView_.lock(); }

  // ---- the parts the page's attributes and methods run ----
  // False, with nothing changed, when the list is longer than the limits allow for one call
  // or would take the map past its most markers (ResourceLimits).
  bool addMarker(nlohmann::json markers, bool clear);
  void updateClusterAnnotationStyleWithItem(const nlohmann::json& item);
  void updateJoinClusterMarkers();
  void reAddJoinClusterMarkers(const std::vector<std::shared_ptr<VNClusterAnnotation>>& clusters);
  void addPolyline(const nlohmann::json& polylines);
  void addPolygon(const nlohmann::json& polygons);
  void addCircle(const nlohmann::json& circles);
  void addControls(const nlohmann::json& controls);
  void includePoints(const nlohmann::json& points, UIEdgeInsets padding);
  void _translateMarker(const nlohmann::json& info, bool isMoveAlong, Block block);

  // ---- MapServiceMapViewDelegate ----
  std::shared_ptr<MapServiceAnnotationView> viewForAnnotation(MapServiceMapView&,
                                                              const std::shared_ptr<MapServiceAnnotation>&) override;
  std::shared_ptr<MapServiceOverlayRenderer> rendererForOverlay(MapServiceMapView&,
                                                                const std::shared_ptr<MapServiceOverlay>&) override;
  std::optional<Done> didSelectAnnotationView(MapServiceMapView&, MapServiceAnnotationView&) override;
  std::optional<Done> didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView&) override;
  std::optional<Done> didUpdateUserLocation(MapServiceMapView&, const MapServiceUserLocation&, bool updatingLocation) override;
  std::optional<Done> regionWillChangeAnimated(MapServiceMapView&, bool animated, bool wasUserAction) override;
  std::optional<Done> regionDidChangeAnimated(MapServiceMapView&, bool animated, bool wasUserAction) override;
  std::optional<Done> mapWillMoveByUser(MapServiceMapView&, bool wasUserAction) override;
  std::optional<Done> mapDidMoveByUser(MapServiceMapView&, bool wasUserAction) override;
  std::optional<Done> mapWillZoomByUser(MapServiceMapView&, bool wasUserAction) override;
  std::optional<Done> mapDidZoomByUser(MapServiceMapView&, bool wasUserAction) override;
  std::optional<Done> didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D coordinate) override;
  std::optional<Done> didTouchPois(MapServiceMapView&, const std::vector<MapServiceTouchPoi>& pois) override;
  std::optional<Done> mapViewDidFinishLoadingMap(MapServiceMapView&) override;
  std::optional<Done> mapViewDidFailLoadingMap(MapServiceMapView&, const NSError& error) override;
  std::optional<Done> mapViewRequireLocationAuth(CLLocationManager& manager) override;

  // ---- VNAnnotationViewDelegate ----
  std::optional<Done> annotationCalloutViewTapped(const std::shared_ptr<VNAMapMarker>& marker) override;
  std::optional<Done> annotationLabelTapped(const std::shared_ptr<VNAMapMarker>& marker) override;

 private:
  std::shared_ptr<DispatchQueue> mapQueue();
  // The marker task's walk and rebuild, on mapQueue.
  void runMarkerTask(const nlohmann::json& markers, bool clear, const std::shared_ptr<WXSDKInstance>& instance);
  void finishMarkerTask(const std::vector<std::shared_ptr<VNAMapMarker>>& snapshot);
  void rebuildQuadTreeLocked();
  std::shared_ptr<VNAMapMarker> findMarkerLocked(const std::string& key) const;
  void _callback(const std::string& type, const VNClusterAnnotation& cluster);
  void _separationClusterAnnotation(const VNClusterAnnotation& cluster);
  void mapControlClicked(const VNMapControl& control);
  void groundOverlay(const nlohmann::json& info, Block block);
  std::shared_ptr<VNAMapGroundOverlay> _findGroundOverlayById(const std::string& id) const;
  void scheduleRegionCheck(bool begin);
  // A frozen copy of the instance's page lengths, safe to read on the map queue.
  std::shared_ptr<WXSDKInstance> instanceForQueue() const;
  // Where a new marker view goes: null (the heap) unless the map has many markers.
  std::shared_ptr<VNMapMarkerArena> roomForMarkerView();

  // ---- main thread only ----
  bool rotateCausedByUpdate_ = false;
  bool skewCausedByUpdate_ = false;
  bool canSendRegionchangeEvent_ = false;
  bool clusterEnableDefaultStyle_ = true;
  bool clusterZoomOnClick_ = true;
  double clusterGridSize_ = 60;
  std::weak_ptr<WXSDKInstance> weexInstance_;
  EventHandle eventHandle_;
  std::shared_ptr<MapServiceMapView> mapView_;
  std::optional<CustomCallouts> customCallout_;
  std::shared_ptr<UIImage> userLocationImage_;
  std::weak_ptr<MapServiceAnnotationView> userLocationAnnotationView_;
  std::vector<std::shared_ptr<MapServiceOverlay>> polylines_, polygons_, circles_;
  std::vector<std::shared_ptr<VNMapControl>> controls_;
  std::shared_ptr<WXImageOperationProtocol> imageOperation_;
  std::shared_ptr<VNMapMarkerArena> markerViewRoom_;  // earlier blocks go with the last of their views
  double rotate_ = 0;
  double skew_ = 0;
  WXModuleKeepAliveCallback markerClusterCreateCallback_;
  WXModuleKeepAliveCallback markerClusterClickCallback_;
  std::shared_ptr<DispatchQueue> mapQueue_;
  CLLocationCoordinate2D centerCoordinate_;
  CLLocationCoordinate2D lastUserCoordinate_{0, 0};
  int64_t queuedMarkers_ = 0;  // markers named by marker tasks whose main-queue step is still to run

  // ---- the lock on the controller: reading the visible region and enqueueing a clustering task ----
  std::mutex clusterMutex_;

  // ---- guarded by markersMutex_ ----
  mutable std::mutex markersMutex_;
  Markers normalMarkers_;
  Markers joinClusterMarkers_;
  std::unique_ptr<VNCoordinateQuadTree> coordinateQuadTree_;
};
