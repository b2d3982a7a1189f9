#pragma once
// The map service kit's map view: a camera over the spherical Web-Mercator world (centre in
// GCJ-02, zoom level, rotation, pitch; the view's bounds are the viewport), annotations with
// views from a reuse pool (asked of the delegate as an annotation comes within kViewMargin of
// the viewport, queued for reuse as it leaves; a selected view stays), overlays at levels with renderers from the delegate, the phone's
// position, and the user's fingers: a drag moves the map, a pinch zooms it, a tap selects an
// annotation view or reports the coordinate (a point of interest of the base map when the
// finger lands on one), two fingers turning rotate it. Each gesture can be switched off. The
// delegate hears every camera change as a will/did pair with the user flag, the region's
// first. The map reports its load on the turn after it is placed in a view. It serves after the app declared the privacy consent to
// this class (MapServicePrivacy). Made with std::make_shared; main thread only.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kits/mapservice/MapServiceAnnotationGrid.h"
#include "platform/kits/mapservice/MapServiceUserLocation.h"
#include "platform/foundation/NSError.h"
#include "platform/location/MKGeometry.h"
#include "platform/ui/UIView.h"

class CLLocationManager;
class MapServiceAnimatedAnnotation;
class MapServiceCoordinateChanges;
class MapServiceAnnotation;
class MapServiceAnnotationView;
class MapServiceMapViewDelegate;
class MapServiceOverlay;
class MapServiceOverlayRenderer;
class UIGestureRecognizer;

// The map types, as the kit numbers them.
inline constexpr int64_t MapServiceMapTypeStandard = 0;
inline constexpr int64_t MapServiceMapTypeSatellite = 1;
// User-tracking modes and map languages, as the kit numbers them.
inline constexpr int64_t MapServiceUserTrackingModeNone = 0;
inline constexpr int64_t MapServiceUserTrackingModeFollow = 1;
inline constexpr int64_t MapServiceMapLanguageChinese = 0;
inline constexpr int64_t MapServiceMapLanguageEnglish = 1;
// Overlay levels: above the roads, or above the labels too.
inline constexpr int64_t MapServiceOverlayLevelAboveRoads = 0;
inline constexpr int64_t MapServiceOverlayLevelAboveLabels = 1;

// A rectangle of the flat map, in MKMapPoint units.
struct MapServiceMapRect {
  MKMapPoint origin;
  double width = 0;
  double height = 0;
};

// A custom map style by the id the style service gave it.
struct MapServiceCustomMapStyleOptions {
  std::string styleId;
};

class MapServiceMapView : public UIView {
 public:
  explicit MapServiceMapView(const CGRect& frame);
  ~MapServiceMapView() override;
  // initWithFrame:; installs the gesture recognizers.
  static std::shared_ptr<MapServiceMapView> initWithFrame(const CGRect& frame);

  // The app's privacy declarations to this class.
  static void updatePrivacyShow(int64_t showStatus, int64_t privacyInfo);
  static void updatePrivacyAgree(int64_t agreeStatus);

  std::weak_ptr<MapServiceMapViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<MapServiceMapViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- settings, recorded as the app makes them ----
  int64_t mapType() const { return mapType_; }
  void setMapType(int64_t type) { mapType_ = type; }
  bool showsScale() const { return showsScale_; }
  void setShowsScale(bool on) { showsScale_ = on; }
  bool showsCompass() const { return showsCompass_; }
  void setShowsCompass(bool on) { showsCompass_ = on; }
  bool isRotateEnabled() const { return rotateEnabled_; }
  void setRotateEnabled(bool on) { rotateEnabled_ = on; }
  bool isRotateCameraEnabled() const { return rotateCameraEnabled_; }
  void setRotateCameraEnabled(bool on) { rotateCameraEnabled_ = on; }
  bool touchPOIEnabled() const { return touchPOIEnabled_; }
  void setTouchPOIEnabled(bool on) { touchPOIEnabled_ = on; }
  bool isShowTraffic() const { return showTraffic_; }
  void setShowTraffic(bool on) { showTraffic_ = on; }
  bool isZoomEnabled() const { return zoomEnabled_; }
  void setZoomEnabled(bool on) { zoomEnabled_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  bool isShowsBuildings() const { return showsBuildings_; }
  void setShowsBuildings(bool on) { showsBuildings_ = on; }
  // Base-map labels and points of interest.
  bool isShowsLabels() const { return showsLabels_; }
  void setShowsLabels(bool on) { showsLabels_ = on; }
  bool isShowsIndoorMap() const { return showsIndoorMap_; }
  void setShowsIndoorMap(bool on) { showsIndoorMap_ = on; }
  bool customMapStyleEnabled() const { return customMapStyleEnabled_; }
  void setCustomMapStyleEnabled(bool on) { customMapStyleEnabled_ = on; }
  const MapServiceCustomMapStyleOptions& customMapStyleOptions() const { return customMapStyle_; }
  void setCustomMapStyleOptions(MapServiceCustomMapStyleOptions options) { customMapStyle_ = std::move(options); }
  int64_t mapLanguage() const { return mapLanguage_; }
  void setMapLanguage(int64_t language) { mapLanguage_ = language; }
  int64_t userTrackingMode() const { return userTrackingMode_; }
  void setUserTrackingMode(int64_t mode, bool animated);
  const std::string& runLoopMode() const { return runLoopMode_; }
  void setRunLoopMode(std::string mode) { runLoopMode_ = std::move(mode); }

  // ---- camera ----
  CLLocationCoordinate2D centerCoordinate() const { return center_; }
  void setCenterCoordinate(CLLocationCoordinate2D center, bool animated);
  double zoomLevel() const { return zoom_; }
  // Clamped to minZoomLevel..maxZoomLevel.
  void setZoomLevel(double zoom, bool animated);
  double minZoomLevel() const { return minZoom_; }
  double maxZoomLevel() const { return maxZoom_; }
  // Kept within the kit's 3 to 19; a minimum above the maximum is ignored. The zoom follows.
  void setMinZoomLevel(double zoom);
  void setMaxZoomLevel(double zoom);
  double rotationDegree() const { return rotation_; }
  void setRotationDegree(double degrees, bool animated);
  double cameraDegree() const { return pitch_; }
  void setCameraDegree(double degrees, bool animated);

  // ---- projection: the map seen straight from above, rotated by rotationDegree ----
  CGPoint convertCoordinateToPoint(CLLocationCoordinate2D coordinate, const UIView* toPointToView) const;
  // convertPoint:toCoordinateFromView: and convertCoordinate:toPointToView: (named apart from UIView's
  // convertPoint).
  CLLocationCoordinate2D convertPointToCoordinate(CGPoint point, const UIView* toCoordinateFromView) const;
  // The flat-map rectangle holding the whole viewport.
  MapServiceMapRect visibleMapRect() const;
  // Metres one point of the view covers at a zoom level, at the centre's latitude.
  double metersPerPointForZoomLevel(double zoomLevel) const;
  // Points of the view per flat-map unit at the current zoom.
  double pointsPerMapPoint() const;

  // ---- annotations ----
  void addAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation);
  void addAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations);
  void removeAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation);
  // As one by one, in the list's order; a list naming every annotation lets them go at once.
  void removeAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations);
  // In the order they were added.
  const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations() const;
  // The view now showing the annotation: none while it lies away from the viewport.
  std::shared_ptr<MapServiceAnnotationView> viewForAnnotation(const std::shared_ptr<MapServiceAnnotation>& a) const;
  std::shared_ptr<MapServiceAnnotationView> dequeueReusableAnnotationViewWithIdentifier(std::string_view identifier);
  void selectAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation, bool animated);
  void deselectAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation, bool animated);
  std::vector<std::shared_ptr<MapServiceAnnotation>> selectedAnnotations() const;
  // Moves the camera so that every annotation shows, inside the insets (top, left, bottom,
  // right) when given.
  void showAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations, bool animated);
  void showAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations, UIEdgeInsets insets,
                       bool animated);
  size_t TEST_pooledViews(std::string_view identifier) const;

  // ---- overlays ----
  void addOverlay(const std::shared_ptr<MapServiceOverlay>& overlay, int64_t level = MapServiceOverlayLevelAboveLabels);
  void addOverlays(const std::vector<std::shared_ptr<MapServiceOverlay>>& overlays,
                   int64_t level = MapServiceOverlayLevelAboveLabels);
  void insertOverlay(const std::shared_ptr<MapServiceOverlay>& overlay, size_t atIndex,
                     int64_t level = MapServiceOverlayLevelAboveLabels);
  void removeOverlay(const std::shared_ptr<MapServiceOverlay>& overlay);
  void removeOverlays(const std::vector<std::shared_ptr<MapServiceOverlay>>& overlays);
  // Every overlay, lower levels first, each level in drawing order.
  std::vector<std::shared_ptr<MapServiceOverlay>> overlays() const;
  std::vector<std::shared_ptr<MapServiceOverlay>> overlaysInLevel(int64_t level) const;
  std::shared_ptr<MapServiceOverlayRenderer> rendererForOverlay(const std::shared_ptr<MapServiceOverlay>& overlay) const;

  // ---- the phone's position ----
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool on);
  const MapServiceUserLocation& userLocation() const { return userLocation_; }
  // The view showing the phone's position, once a position came; its annotation.
  std::shared_ptr<MapServiceAnnotationView> userLocationView() const;
  std::shared_ptr<MapServiceUserLocationAnnotation> userLocationAnnotation() const { return userLocationAnnotation_; }
  // The accuracy circle around the position (outside overlays()), once a fix with an accuracy came.
  std::shared_ptr<MapServiceOverlay> accuracyCircle() const { return accuracyCircle_.overlay; }
  std::shared_ptr<MapServiceOverlayRenderer> accuracyCircleRenderer() const { return accuracyCircle_.renderer; }

  // A finger that lands this close to a point of interest of the base map touches it.
  static constexpr double kPOITouchRadius = 12;
  // Annotations this close to the viewport (points) have views, so that a view standing
  // beside or above its coordinate is there before it scrolls in.
  static constexpr double kViewMargin = 32;

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void drawRect(CGContext& context, CGRect rect) override;

 private:
  class LocationReceiver;
  struct PlacedOverlay {
    std::shared_ptr<MapServiceOverlay> overlay;
    std::shared_ptr<MapServiceOverlayRenderer> renderer;
  };

  void installGestures();
  void handlePan(UIGestureRecognizer& recognizer);
  void handlePinch(UIGestureRecognizer& recognizer);
  void handleTap(UIGestureRecognizer& recognizer);
  void handleRotation(UIGestureRecognizer& recognizer);
  struct Projection;
  Projection projection() const;
  void addAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation);
  void removeAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation);
  // Stops hearing of the annotation's moves and steps.
  void releaseAnnotation(MapServiceAnnotation& annotation);
  // Makes, places or drops the annotation's view as it lies near the viewport or away.
  void updateAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation, const Projection& projection);
  void updateAnnotationViews();
  // Moves annotations whose coordinate changed to their squares of the grid.
  void fileMovedAnnotations();
  void annotationStepped(MapServiceAnimatedAnnotation& annotation);
  void userHeadingReceived(const CLHeading& heading);
  using UserCall = std::function<void(MapServiceMapViewDelegate&)>;
  void followGesture(UIGestureRecognizer& recognizer, const UserCall& will, const UserCall& did,
                     const std::function<void()>& begin, const std::function<void()>& change);
  // Changes the camera between the delegate's will and did calls.
  void changeRegion(bool animated, bool userAction, const std::function<void()>& change);
  void placeAnnotationView(MapServiceAnnotationView& view) const;
  void userLocationReceived(const CLLocation& wgs84);
  void userLocationFailed(const NSError& error);
  std::shared_ptr<MapServiceMapViewDelegate> liveDelegate() const { return delegate_.lock(); }

  std::weak_ptr<MapServiceMapViewDelegate> delegate_;
  int64_t mapType_ = MapServiceMapTypeStandard;
  bool showsScale_ = true, showsCompass_ = true, rotateEnabled_ = true, rotateCameraEnabled_ = true;
  bool touchPOIEnabled_ = true, showTraffic_ = false, showsUserLocation_ = false;
  bool zoomEnabled_ = true, scrollEnabled_ = true, showsBuildings_ = true, showsLabels_ = true, showsIndoorMap_ = false;
  bool customMapStyleEnabled_ = false, loadReported_ = false;
  MapServiceCustomMapStyleOptions customMapStyle_;
  int64_t mapLanguage_ = MapServiceMapLanguageChinese, userTrackingMode_ = MapServiceUserTrackingModeNone;
  double minZoom_ = 3, maxZoom_ = 19;
  std::string runLoopMode_ = "kCFRunLoopCommonModes";
  CLLocationCoordinate2D center_{39.915136, 116.403865};
  double zoom_ = 12, rotation_ = 0, pitch_ = 0;
  // Camera of a gesture at its start.
  MKMapPoint panStart_;
  double pinchStartZoom_ = 0;
  double rotationStart_ = 0;

  // The annotations in their order, each found by its address, so that removal in any order
  // takes constant time; the list annotations() hands out is made again after a change. The
  // grid finds those near the viewport; it hears of their moves through coordinateChanges_.
  struct Placed {
    std::list<std::shared_ptr<MapServiceAnnotation>>::iterator at;
    uint64_t order;
    MapServiceAnnotationGrid::Slot slot;
    bool leaving = false;  // named by the removal under way
  };
  std::list<std::shared_ptr<MapServiceAnnotation>> annotationOrder_;
  std::unordered_map<const MapServiceAnnotation*, Placed> annotationIndex_;
  uint64_t nextAnnotationOrder_ = 0;
  mutable std::vector<std::shared_ptr<MapServiceAnnotation>> annotationList_;
  mutable bool annotationListStale_ = false;
  MapServiceAnnotationGrid annotationGrid_;
  std::shared_ptr<MapServiceCoordinateChanges> coordinateChanges_;
  // Views of the annotations near the viewport, and of the phone's position.
  std::unordered_map<const MapServiceAnnotation*, std::shared_ptr<MapServiceAnnotationView>> annotationViews_;
  std::map<std::string, std::vector<std::shared_ptr<MapServiceAnnotationView>>, std::less<>> reusePool_;
  std::map<int64_t, std::vector<PlacedOverlay>> overlays_;  // by level

  MapServiceUserLocation userLocation_;
  std::shared_ptr<MapServiceUserLocationAnnotation> userLocationAnnotation_;
  PlacedOverlay accuracyCircle_;
  std::shared_ptr<LocationReceiver> locationReceiver_;
  std::shared_ptr<CLLocationManager> locationManager_;
};
