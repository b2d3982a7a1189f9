/*
 * Puts a page's markers, shapes and routes on the kit's map and answers the kit when it asks how
 * to draw them. The page calls name an object by UUID; the add methods record it on one of the
 * view's lists, set its belongMapview and pass it to the kit, which then comes back through
 * rendererForOverlay and viewForAnnotation. The lists say what belongs to this map, while the kit
 * holds what is shown, so a hidden shape can be on a list and off the kit's map. initWithFrame has
 * to run first: without mapView_ the kit operations do nothing or return default values.
 * removeAllOverlay undoes the back pointers and runs at destruction at the latest.
 */
#include "plugins/location/ZPMAMapView.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/kits/mapservice/MapServiceCircleRenderer.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServicePolygon.h"
#include "platform/kits/mapservice/MapServicePolygonRenderer.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/kits/mapservice/MapServicePolylineRenderer.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/ZPAMapKey.h"
#include "plugins/location/ZPGISMarker.h"
#include "plugins/location/ZPGISOverlay.h"
#include "plugins/location/ZPMapMarker.h"
#include "plugins/location/ZPMapMarkerView.h"
#include "plugins/location/ZPMapBounds.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapOverlay.h"
#include "plugins/location/ZPMapPlugin.h"
#include "plugins/location/ZPMapZoomControlView.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

// Finds the concrete kind by casting in turn. A null overlay, or a kind without a branch here,
// fails every cast and gives null. Colours and line width are left to rendererForOverlay, which
// knows the shape they come from.
std::shared_ptr<MapServiceOverlayRenderer> rendererFor(const std::shared_ptr<MapServiceOverlay>& overlay) {
  if (auto circle = std::dynamic_pointer_cast<MapServiceCircle>(overlay)) return MapServiceCircleRenderer::initWithCircle(circle);
  if (auto polygon = std::dynamic_pointer_cast<MapServicePolygon>(overlay))
    return MapServicePolygonRenderer::initWithPolygon(polygon);
  if (auto line = std::dynamic_pointer_cast<MapServicePolyline>(overlay)) return MapServicePolylineRenderer::initWithPolyline(line);
  return nullptr;
}
}  // namespace

// The delegate is cleared before the overlays are taken off, so that the removals made by
// removeAllOverlay cannot call back into an object that is being destroyed.
ZPMAMapView::~ZPMAMapView() {
  if (mapView_) {
    mapView_->setShowsUserLocation(false);
    mapView_->setDelegate({});
  }
  // Markers can outlive the view, since the bridge also hands them out by UUID. Without this call
  // their mapPlace would keep a raw pointer to a dead map and an iterator into a dead list.
  removeAllOverlay();
}

void ZPMAMapView::initWithFrame(const CGRect& frame, const json& params) {
  ZPMapView::initWithFrame(frame, params);
  // Done before the kit's map view is made, just as ZPMap::pump does it before making its search
  // object.
  ZPAMapKey::verify();
  // The origin is zero because a subview is placed in its parent's own coordinates: a frame of
  // {10, 20, 300, 400} gives a kit map at {0, 0, 300, 400}. layoutSubviews later keeps it equal to
  // the bounds.
  mapView_ = MapServiceMapView::initWithFrame({0, 0, frame.size.width, frame.size.height});
  // Set before the map is configured and shown, so that callbacks caused by the calls below
  // already reach this object.
  mapView_->setDelegate(selfAs<ZPMAMapView>());
  mapView_->setMapType(MapServiceMapTypeStandard);
  mapView_->setShowsScale(true);
  mapView_->setRotateEnabled(false);
  mapView_->setRotateCameraEnabled(false);
  mapView_->setShowsCompass(false);
  mapView_->setTouchPOIEnabled(false);
  mapView_->setRotationDegree(0, false);
  mapView_->setRunLoopMode("kCFRunLoopDefaultMode");
  setClipsToBounds(true);
  addSubview(mapView_);

  // The default centre is set first, so a missing or unreadable "center" still leaves the map at a
  // known place. A readable one then replaces it.
  mapView_->setCenterCoordinate({ZPMapDefaultLatitude, ZPMapDefaultLongitude}, true);
  if (auto center = ZPMapCoordinate::pointWithJSON(P::member(params, "center")))
    mapView_->setCenterCoordinate(center->point2CLCoordinate(), true);
  // A missing zoom counts as 0 and still passes through MapToolFitZoom, so the fitted value, not
  // the raw number from the page, reaches the kit.
  setZoomLevel(MapToolFitZoom(P::getIntValueInDict(params, "zoom", 0)));
  mapView_->setShowTraffic(P::getBoolValueInDict(params, "traffic", false));
  if (P::getBoolValueInDict(params, "zoomControls", false)) showZoomControl();
  // Wraps the single value as an argument list, so the page method's own checks apply here too:
  // {"type": "MAPTYPE_SATELLITE"} becomes ["MAPTYPE_SATELLITE"]. It has to come after mapView_ is
  // made, or setMapTypeJS would return without doing anything.
  if (params.is_object() && params.contains("type")) setMapTypeJS(json::array({params["type"]}));
}

// The cast drops the fraction, so a kit level of 12.7 is reported as 12. Setting the reported
// level again can therefore move the map slightly.
int64_t ZPMAMapView::zoomLevel() const { return mapView_ ? static_cast<int64_t>(mapView_->zoomLevel()) : 0; }

void ZPMAMapView::setZoomLevel(int64_t zoom) {
  if (mapView_) mapView_->setZoomLevel(static_cast<double>(zoom), false);
}

// Without a kit map the result is a default coordinate, which looks like any other; a caller that
// must tell the two apart has to check mapView first.
CLLocationCoordinate2D ZPMAMapView::centerCoordinate() const {
  return mapView_ ? mapView_->centerCoordinate() : CLLocationCoordinate2D{};
}

void ZPMAMapView::setCenterCoordinate(CLLocationCoordinate2D center, bool animated) {
  if (mapView_) mapView_->setCenterCoordinate(center, animated);
}

// Always turns the kit's display on: the user location is wanted.
void ZPMAMapView::setShowsUserLocation(bool) {
  // Switching the display off goes through showUserLocationJS, which calls the kit directly and
  // not this method.
  if (mapView_) mapView_->setShowsUserLocation(true);
}

bool ZPMAMapView::showsUserLocation() const { return mapView_ && mapView_->showsUserLocation(); }

CLLocationCoordinate2D ZPMAMapView::convertPointToCoordinate(CGPoint point, const UIView* fromView) const {
  return mapView_ ? mapView_->convertPointToCoordinate(point, fromView) : CLLocationCoordinate2D{};
}

// ---- page methods -----------------------------------------------------------------------------

ZPSyncResult ZPMAMapView::setMapTypeJS(const json& args) {
  const auto& type = P::at(args, 0);
  if (!type.is_string() || !mapView_) return std::nullopt;
  // Here -1 means the name was not recognised. An unknown name therefore keeps the present map
  // type, and a name for the type already shown makes no kit call.
  int64_t wanted = -1;
  if (type == "MAPTYPE_SATELLITE") wanted = MapServiceMapTypeSatellite;
  if (type == "MAPTYPE_NORMAL") wanted = MapServiceMapTypeStandard;
  if (wanted >= 0 && wanted != mapView_->mapType()) mapView_->setMapType(wanted);
  return std::nullopt;
}

ZPSyncResult ZPMAMapView::showUserLocationJS(const json& args) {
  const auto& on = P::at(args, 0);
  // An argument that isNumber rejects leaves the display as it is; without that test the false
  // default would switch it off.
  if (P::isNumber(on) && mapView_) mapView_->setShowsUserLocation(P::getBoolValue(on, false));
  return std::nullopt;
}

ZPSyncResult ZPMAMapView::setTrafficJS(const json& args) {
  const auto& on = P::at(args, 0);
  // The same gate as in showUserLocationJS: an unsuitable argument changes nothing.
  if (P::isNumber(on) && mapView_) mapView_->setShowTraffic(P::getBoolValue(on, false));
  return std::nullopt;
}

// Turns the UUID in the first argument into the native object the bridge holds under it. The
// result is null when the argument is not a string or the bridge is gone; the callers need no
// check of their own, because a cast of null matches none of their branches.
std::shared_ptr<NSObject> ZPMAMapView::registeredObject(const json& args) const {
  const auto& uuid = P::at(args, 0);
  auto bridge = jsBridge();
  if (!uuid.is_string() || !bridge) return nullptr;
  return bridge->nativeObjectForKey(uuid.get<std::string>());
}

ZPSyncResult ZPMAMapView::addOverlayJS(const json& args) {
  const auto object = registeredObject(args);
  // The object's class picks the list it goes to, so a new kind of overlay needs a branch both
  // here and in removeOverlayJS. An object of another class is ignored.
  if (auto marker = std::dynamic_pointer_cast<ZPMapMarker>(object)) addMarker(marker);
  else if (auto shape = std::dynamic_pointer_cast<ZPMapOverlay>(object)) addMapOverlay(shape);
  else if (auto route = std::dynamic_pointer_cast<ZPGISOverlay>(object)) addGISOverlay(route);
  return std::nullopt;
}

// Takes the object off the map but does not drop it from the bridge, so the page can add it again
// under the same UUID.
ZPSyncResult ZPMAMapView::removeOverlayJS(const json& args) {
  const auto object = registeredObject(args);
  if (auto marker = std::dynamic_pointer_cast<ZPMapMarker>(object)) removeMarker(marker);
  else if (auto shape = std::dynamic_pointer_cast<ZPMapOverlay>(object)) removeMapOverlay(shape);
  else if (auto route = std::dynamic_pointer_cast<ZPGISOverlay>(object)) removeGISOverlay(route);
  return std::nullopt;
}

ZPSyncResult ZPMAMapView::clearOverlaysJS(const json&) {
  // Markers and routes go as well as shapes. The objects stay registered with the bridge, as in
  // removeOverlayJS.
  removeAllOverlay();
  return std::nullopt;
}

ZPSyncResult ZPMAMapView::resetJS(const json&) {
  // Restores only zoom and centre; map type, traffic and overlays stay. setZoomLevel touches just
  // the kit's map, so the zoom control is given the same 12 separately.
  setZoomLevel(12);
  if (zoomControl()) zoomControl()->setValue(12);
  setCenterCoordinate({ZPMapDefaultLatitude, ZPMapDefaultLongitude}, false);
  return std::nullopt;
}

ZPSyncResult ZPMAMapView::getBoundsJS(const json&) {
  // The corners come north-east first, the order boundsWithNorthEase expects. Swapping them would
  // turn the box inside out.
  const auto [ne, sw] = cornerCoordinates();
  return ZPPlugin::resultWithJSON(ZPMapBounds::boundsWithNorthEase(ne, sw).toJSON());
}

// ---- markers ----------------------------------------------------------------------------------

void ZPMAMapView::addMarker(const std::shared_ptr<ZPMapMarker>& marker) {
  // A marker belongs to at most one map. Adding it again, here or on another map, is ignored until
  // it has been removed, which keeps its single mapPlace true.
  if (!marker || marker->belongMapview()) return;
  marker->setBelongMapview(selfAs<ZPMAMapView>());
  // insert returns the position of the new element, and a list iterator stays valid while other
  // elements come and go. That is what lets removeMarker erase in one step, and why markers_
  // cannot simply become a vector. The map pointer beside it tells removeMarker whose list the
  // iterator belongs to.
  marker->mapPlace() = {this, markers_.insert(markers_.end(), marker)};
  if (mapView_) mapView_->addAnnotation(marker);
}

void ZPMAMapView::removeMarker(const std::shared_ptr<ZPMapMarker>& marker) {
  if (!marker) return;
  // Only a marker on this map: another map's marker stays where it is.
  auto& place = marker->mapPlace();
  if (place.map != this) return;
  // The marker is still used after this erase, so callers must pass a pointer of their own and not
  // a reference to the list's element. The place is then reset, so a second removal finds no map
  // and returns before touching a stale iterator.
  markers_.erase(place.at);
  place = {};
  marker->setBelongMapview(nullptr);
  if (mapView_) mapView_->removeAnnotation(marker);
}

// ---- shapes -----------------------------------------------------------------------------------

void ZPMAMapView::addMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape) {
  // A shape with no kit overlay has nothing to draw and is refused, as is one that is already on a
  // map.
  if (!shape || !shape->overlay() || shape->belongMapview()) return;
  shape->setBelongMapview(selfAs<ZPMAMapView>());
  // Must come before addOverlay: rendererForOverlay finds a shape's style by searching this list.
  // If the kit asked too early, a page's polyline would be taken for a route line, and a circle or
  // polygon would get no renderer.
  shapes_.push_back(shape);
  // A hidden shape is listed but kept from the kit; setMapOverlay puts it there when it is to be
  // shown.
  if (!shape->hidden() && mapView_) mapView_->addOverlay(shape->overlay());
}

void ZPMAMapView::removeMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape) {
  if (!shape || !shape->overlay() || !shape->belongMapview()) return;
  if (mapView_) mapView_->removeOverlay(shape->overlay());
  shapes_.erase(std::remove(shapes_.begin(), shapes_.end(), shape), shapes_.end());
  shape->setBelongMapview(nullptr);
}

// Changes only what the kit shows. The shape keeps its entry in shapes_ and its belongMapview, so
// its style is found again when it comes back, and close still reports it while it is hidden.
void ZPMAMapView::setMapOverlay(const std::shared_ptr<ZPMapOverlay>& shape, bool isVisable) {
  if (!shape || !shape->overlay() || !mapView_) return;
  if (isVisable) mapView_->addOverlay(shape->overlay());
  else mapView_->removeOverlay(shape->overlay());
}

std::shared_ptr<MapServiceOverlayRenderer> ZPMAMapView::viewForOverlay(const std::shared_ptr<ZPMapOverlay>& shape) const {
  return shape && shape->overlay() && mapView_ ? mapView_->rendererForOverlay(shape->overlay()) : nullptr;
}

// ---- routes -----------------------------------------------------------------------------------

namespace {
// Copies the pointers because a vector of derived pointers does not convert to the vector of base
// pointers the kit calls take.
std::vector<std::shared_ptr<MapServiceAnnotation>> annotationsOf(const ZPGISOverlay& route) {
  return {route.markers.begin(), route.markers.end()};
}
}  // namespace

void ZPMAMapView::addGISOverlay(const std::shared_ptr<ZPGISOverlay>& route) {
  if (!route || route->belongMapview()) return;
  route->setBelongMapview(selfAs<ZPMAMapView>());
  // Only the route goes on a list; its markers are handed straight to the kit and do not appear in
  // markers_. They are therefore reached through the route, and they do not count towards the
  // limit in roomForMarkerView.
  routes_.push_back(route);
  if (!mapView_) return;
  mapView_->addAnnotations(annotationsOf(*route));
  if (route->polyline) mapView_->addOverlay(route->polyline);
}

void ZPMAMapView::removeGISOverlay(const std::shared_ptr<ZPGISOverlay>& route) {
  if (!route || !route->belongMapview()) return;
  route->setBelongMapview(nullptr);
  routes_.erase(std::remove(routes_.begin(), routes_.end(), route), routes_.end());
  if (!mapView_) return;
  // Uses the markers and line the route has now, so these must not be replaced while it is on the
  // map, or the earlier ones would stay with the kit.
  mapView_->removeAnnotations(annotationsOf(*route));
  if (route->polyline) mapView_->removeOverlay(route->polyline);
}

void ZPMAMapView::setGISOverlay(const std::shared_ptr<ZPGISOverlay>& route, bool isVisable) {
  if (!route || !mapView_) return;
  // Hides the marker and its view together. The marker's flag serves views made or reused later,
  // since viewForAnnotation reads it; the view's flag changes what is on screen now. The markers
  // remain annotations of the map, whereas the line is really added or removed.
  for (const auto& marker : route->markers) {
    marker->setHidden(!isVisable);
    if (auto view = mapView_->viewForAnnotation(marker)) view->setHidden(!isVisable);
  }
  if (!route->polyline) return;
  if (isVisable) mapView_->addOverlay(route->polyline);
  else mapView_->removeOverlay(route->polyline);
}

void ZPMAMapView::removeAllOverlay() {
  // Each list is moved out before its objects are touched, so code reached from the calls below
  // sees an empty list and cannot upset the loop that is running.
  auto markers = std::move(markers_);
  markers_.clear();
  // Last added first, in one batch.
  std::vector<std::shared_ptr<MapServiceAnnotation>> leaving;
  leaving.reserve(markers.size());
  for (auto m = markers.rbegin(); m != markers.rend(); ++m) {
    (*m)->setBelongMapview(nullptr);
    (*m)->mapPlace() = {};
    // Last in the loop, because the move leaves *m null and the two resets above still need it.
    // Markers added as A, B, C leave as C, B, A, and the leaving list keeps them alive until the
    // kit has been told.
    leaving.push_back(std::move(*m));
  }
  if (mapView_) mapView_->removeAnnotations(leaving);
  auto shapes = std::move(shapes_);
  shapes_.clear();
  for (const auto& shape : shapes) {
    shape->setBelongMapview(nullptr);
    if (shape->overlay() && mapView_) mapView_->removeOverlay(shape->overlay());
  }
  auto routes = std::move(routes_);
  routes_.clear();
  for (const auto& route : routes) {
    // The back pointer is cleared before the map check, so routes are released even when there is
    // no kit map.
    route->setBelongMapview(nullptr);
    if (!mapView_) continue;
    mapView_->removeAnnotations(annotationsOf(*route));
    if (route->polyline) mapView_->removeOverlay(route->polyline);
  }
}

// Reports what was on the map, markers first, then shapes, then routes, and detaches the views.
// The lists and back pointers are left alone; they go with removeAllOverlay. A route counts as one
// UUID, without its markers.
std::vector<std::string> ZPMAMapView::close() {
  std::vector<std::string> uuids;
  for (const auto& marker : markers_) uuids.push_back(marker->UUID());
  for (const auto& shape : shapes_) uuids.push_back(shape->UUID());
  for (const auto& route : routes_) uuids.push_back(route->UUID());
  if (mapView_) {
    mapView_->removeFromSuperview();
    // From here on the kit's events no longer reach this object, even if something else keeps the
    // map view alive.
    mapView_->setDelegate({});
  }
  removeFromSuperview();
  return uuids;
}

void ZPMAMapView::layoutSubviews() {
  if (mapView_) mapView_->setFrame(bounds());
  ZPMapView::layoutSubviews();
}

// ---- from the kit -----------------------------------------------------------------------------

std::shared_ptr<MapServiceOverlayRenderer> ZPMAMapView::rendererForOverlay(MapServiceMapView&,
                                                                           const std::shared_ptr<MapServiceOverlay>& overlay) {
  // Matches by pointer, so the kit must be handing back the very object addMapOverlay gave it.
  // This search has to come before the route case, because a page's polyline would fit that one
  // too.
  for (const auto& shape : shapes_) {
    if (shape->overlay() != overlay) continue;
    auto renderer = rendererFor(overlay);
    if (!renderer) return nullptr;
    renderer->setFillColor(shape->fillColor());
    renderer->setStrokeColor(shape->strokeColor());
    renderer->setLineWidth(shape->lineWidth());
    return renderer;
  }
  // Route lines.
  if (auto line = std::dynamic_pointer_cast<MapServicePolyline>(overlay)) {
    // A polyline that no listed shape owns is taken for a route's line and drawn in blue, 4 wide;
    // routes_ itself is not consulted.
    auto renderer = MapServicePolylineRenderer::initWithPolyline(line);
    renderer->setFillColor(UIColor::blueColor());
    renderer->setStrokeColor(UIColor::blueColor());
    renderer->setLineWidth(4);
    return renderer;
  }
  return nullptr;
}

std::shared_ptr<VNMapMarkerArena> ZPMAMapView::roomForMarkerView() {
  // A few markers keep their views on the heap; a map showing thousands would touch a fresh
  // page every few views. Room for a view and its icon and label.
  constexpr size_t kBytesPerView = 1536;
  // addMarker lists a marker before passing it to the kit, so the count already includes the one
  // being drawn.
  if (markers_.size() < VNMapMarkerArena::kObjectsWorthAnArena) return nullptr;
  return VNMapMarkerArena::roomFor(markerViewRoom_, kBytesPerView);
}

std::shared_ptr<MapServiceAnnotationView> ZPMAMapView::viewForAnnotation(
    MapServiceMapView& mapView, const std::shared_ptr<MapServiceAnnotation>& annotation) {
  // Tests for the exact class: an object of a class derived from ZPMapMarker passes the cast but
  // not the typeid comparison, and goes on to the route markers below.
  if (auto pin = std::dynamic_pointer_cast<ZPMapMarker>(annotation); pin && typeid(*pin) == typeid(ZPMapMarker)) {
    auto view = std::dynamic_pointer_cast<ZPMapMarkerView>(
        mapView.dequeueReusableAnnotationViewWithIdentifier(ZPMapMarkerView::kReuseIdentifier));
    if (!view)
      view = ZPMapMarkerView::initWithAnnotation(annotation, ZPMapMarkerView::kReuseIdentifier, roomForMarkerView());
    // A dequeued view may have served another marker, so everything that depends on the marker is
    // set again, including the drag state a finished or broken-off drag could have left behind.
    // reload comes after the new annotation is in place.
    view->setAnnotation(annotation);
    view->setCanShowCallout(false);
    view->setDraggable(pin->canDraggable());
    view->setDragState(MapServiceAnnotationViewDragStateNone);
    view->setHidden(pin->hidden());
    view->reload();
    // The kit has no view for this marker until this method returns, so the selection waits for a
    // later turn of the main queue. Weak pointers let the map or the marker go in the meantime, in
    // which case nothing happens.
    if (pin->selected()) {
      std::weak_ptr<MapServiceMapView> weakMap = mapView_;
      std::weak_ptr<ZPMapMarker> weakPin = pin;
      DispatchQueue::main()->async([weakMap, weakPin] {
        auto map = weakMap.lock();
        auto selected = weakPin.lock();
        if (map && selected) map->selectAnnotation(selected, false);
      });
    }
    return view;
  }
  auto marker = std::dynamic_pointer_cast<ZPGISMarker>(annotation);
  if (!marker) return nullptr;
  // How one type of route marker looks. Each type has its own reuse identifier, so a dequeued view
  // already carries the right image and offset, and only new views need them set.
  struct Look {
    const char* reuseId;
    const char* image;
    bool standsOnPoint;  // its bottom edge on the coordinate, else centred
  };
  static const std::map<int64_t, Look> looks = {
      {ZPGISMarkerTypeStart, {"start_node", "start", true}}, {ZPGISMarkerTypeEnd, {"end_node", "end", true}},
      {ZPGISMarkerTypeBus, {"bus_node", "bus", false}},      {ZPGISMarkerTypeRail, {"rail_node", "rail", false}},
      {ZPGISMarkerTypeRoute, {"route_node", "arrow", false}}};
  const auto look = looks.find(marker->type());
  // A type missing from the table gets no view from here, so a new marker type needs a row above.
  if (look == looks.end()) return nullptr;
  auto view = mapView.dequeueReusableAnnotationViewWithIdentifier(look->second.reuseId);
  if (!view) {
    view = MapServiceAnnotationView::initWithAnnotation(annotation, look->second.reuseId);
    view->setImage(MapServiceImages::imageNamed(look->second.image));
    // Has to follow setImage, because it reads the view's height. In view coordinates y grows
    // downwards, so a view 40 high is moved by -20, which puts its bottom edge on the coordinate.
    if (look->second.standsOnPoint) view->setCenterOffset({0, -view->bounds().size.height / 2});
  }
  view->setAnnotation(annotation);
  view->setCanShowCallout(true);
  // The turn starts from the stock image and not from the one on the view, so turns do not add up:
  // a view last used at 90 degrees and now given 45 shows 45, not 135.
  if (marker->type() == ZPGISMarkerTypeRoute) {
    // Every time: a reused arrow may point elsewhere.
    if (auto arrow = MapServiceImages::imageNamed("arrow"))
      view->setImage(imageRotatedByDegrees(*arrow, static_cast<double>(marker->degree()), true, 1));
    view->setNeedsDisplay();
  }
  view->setHidden(marker->hidden());
  return view;
}

std::optional<Done> ZPMAMapView::didSelectAnnotationView(MapServiceMapView&, MapServiceAnnotationView& view) {
  // The flag outlives the view: viewForAnnotation reads it to select the marker again when its
  // view is made or reused. Deselecting clears it, and route markers that are not ZPMapMarker
  // objects are passed over.
  if (auto marker = std::dynamic_pointer_cast<ZPMapMarker>(view.annotation())) marker->setSelected(true);
  return done;
}

std::optional<Done> ZPMAMapView::didDeselectAnnotationView(MapServiceMapView&, MapServiceAnnotationView& view) {
  if (auto marker = std::dynamic_pointer_cast<ZPMapMarker>(view.annotation())) marker->setSelected(false);
  return done;
}

std::optional<Done> ZPMAMapView::didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView& view) {
  // The cast gives null for a route marker's view, so taps on those are ignored here.
  if (auto markerView = dynamic_cast<ZPMapMarkerView*>(&view)) markerView->doClickForEvt();
  return done;
}

std::optional<Done> ZPMAMapView::didUpdateUserLocation(MapServiceMapView&, const MapServiceUserLocation& location,
                                                       bool updating) {
  // Copies the kit's location into the base class's own type, so the event handling there needs no
  // kit types. The location's own updating flag and the separate argument are passed on side by
  // side.
  ZPMapUserLocation wrapped;
  wrapped.updating = location.updating;
  wrapped.location = location.location;
  mapViewDidUpdateUserLocation(wrapped, updating);
  return done;
}

std::optional<Done> ZPMAMapView::didFailToLocateUserWithError(MapServiceMapView&, const NSError& error) {
  mapViewDidFailToLocateUserWithError(error);
  return done;
}

// Both flags from the kit are dropped, so the base class gets the same event for every region
// change.
std::optional<Done> ZPMAMapView::regionDidChangeAnimated(MapServiceMapView&, bool, bool) {
  mapViewRegionDidChange();
  return done;
}

std::optional<Done> ZPMAMapView::didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D coordinate) {
  mapViewOnClicked(coordinate);
  return done;
}

std::optional<Done> ZPMAMapView::mapViewRequireLocationAuth(CLLocationManager& manager) {
  // Asks for the wider permission, which covers use in the background as well as while the app is
  // in front.
  manager.requestAlwaysAuthorization();
  return done;
}
