// The map controller's reports to the page: taps, loading, the user's position and heading,
// selection, and region changes classified by what caused them.
#include <cmath>
#include <numbers>

#include "platform/core/log/QLRLOG.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAnnotationView.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMap.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/WXConvertVNMap.h"

using json = nlohmann::json;

namespace {
// Matches the exact dynamic type, so a class derived from VNClusterAnnotation counts as an
// ordinary marker. The static_casts below rely on this check coming first.
bool isExactlyCluster(const VNAMapMarker& m) { return typeid(m) == typeid(VNClusterAnnotation); }
}  // namespace

std::optional<Done> VNMap::didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D coordinate) {
  handleMapEvent("tap", WXConvertVNMap::pointOfCoordinate(coordinate));
  return done;
}

// A cluster of one stands for its only member, so the tap is reported with that marker's id. A
// larger cluster reports nothing here; annotationLabelTapped deals with those. A marker without a
// model has no id to send and is passed over.
std::optional<Done> VNMap::didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView& view) {
  auto marker = std::dynamic_pointer_cast<VNAMapMarker>(view.annotation());
  if (!marker) return done;
  if (isExactlyCluster(*marker)) {
    auto& cluster = static_cast<VNClusterAnnotation&>(*marker);
    if (cluster.memberCount() != 1 || !cluster.firstMember()) return done;
    marker = cluster.firstMember();
  }
  if (auto model = marker->markerModel()) handleMapEvent("markertap", json{{"markerId", model->_id}});
  return done;
}

std::optional<Done> VNMap::annotationCalloutViewTapped(const std::shared_ptr<VNAMapMarker>& marker) {
  if (auto model = marker ? marker->markerModel() : nullptr) handleMapEvent("callouttap", json{{"markerId", model->_id}});
  return done;
}

// An exact cluster, even of one member, takes the cluster path and never sends labeltap. The
// callback and the zoom are independent settings, and the callback runs before the cluster is
// split.
std::optional<Done> VNMap::annotationLabelTapped(const std::shared_ptr<VNAMapMarker>& marker) {
  if (!marker) return done;
  if (isExactlyCluster(*marker)) {
    auto& cluster = static_cast<VNClusterAnnotation&>(*marker);
    if (markerClusterClickCallback_) _callback("markerClusterClick", cluster);
    if (clusterZoomOnClick_) _separationClusterAnnotation(cluster);
    return done;
  }
  if (auto model = marker->markerModel()) handleMapEvent("labeltap", json{{"markerId", model->_id}});
  return done;
}

std::optional<Done> VNMap::mapViewDidFinishLoadingMap(MapServiceMapView&) {
  handleMapEvent("updated");
  return done;
}

// A failed load is only logged; no event goes to the page.
std::optional<Done> VNMap::mapViewDidFailLoadingMap(MapServiceMapView&, const NSError& error) {
  QLRLOG::shared().write("VNMap mapViewDidFailLoadingMap: " + error.localizedDescription());
  return done;
}

std::optional<Done> VNMap::didTouchPois(MapServiceMapView&, const std::vector<MapServiceTouchPoi>& pois) {
  json detail = json::object();
  // Only the first point is reported. An empty list still sends poitap, with an empty object for
  // the details.
  if (!pois.empty())
    detail = {{"name", pois.front().name},
              {"longitude", pois.front().coordinate.longitude},
              {"latitude", pois.front().coordinate.latitude}};
  handleMapEvent("poitap", json{{"datail", detail}});
  return done;
}

std::optional<Done> VNMap::didUpdateUserLocation(MapServiceMapView& mapView, const MapServiceUserLocation& location,
                                                 bool updatingLocation) {
  // True means a new position, false a heading. A position equal to the last one sent is dropped,
  // so repeats do not reach the page.
  if (updatingLocation) {
    if (!location.location) return done;
    const auto c = location.location->coordinate();
    if (WXConvertVNMap::CLLocationCoordinateEqualToCoordinate(c, lastUserCoordinate_)) return done;
    lastUserCoordinate_ = c;
    handleMapEvent("userlocationchange", WXConvertVNMap::pointOfCoordinate(c));
    return done;
  }
  auto view = userLocationAnnotationView();
  if (!view || !location.heading) return done;
  // The map's rotation is subtracted so the view's direction stays right on a turned map. A
  // heading of 100 with the map at 30 gives 100 - 55 - 30 = 15 degrees, about 0.26 radians.
  const double degrees = location.heading->trueHeading - 55 - mapView.rotationDegree();
  UIView::animateWithDuration(0.1, [view, degrees] {
    view->setTransform(CGAffineTransformMakeRotation(degrees * std::numbers::pi / 180));
  });
  return done;
}

std::optional<Done> VNMap::didSelectAnnotationView(MapServiceMapView& mapView, MapServiceAnnotationView& view) {
  if (auto marker = dynamic_cast<VNAnnotationView*>(&view)) {
    auto callout = marker->calloutView();
    auto parent = callout ? callout->superview() : nullptr;
    if (!parent) return done;
    // The negative inset grows the callout by 8 on each side, so the map also pans when the
    // callout is inside but too close to the edge.
    const CGRect rect = CGRectInset(parent->convertRect(callout->frame(), &mapView), -8, -8);
    const CGRect frame = mapView.frame();
    if (CGRectContainsRect(frame, rect)) return done;
    const CGPoint offset = WXConvertVNMap::offsetToContainRect(rect, frame);
    const CGRect b = mapView.bounds();
    // The centre moves against the offset because the content must move with it. With 400 by 800
    // bounds at the origin and an offset of (20, 0), the centre goes from (200, 400) to (180,
    // 400), which shifts the content 20 to the right.
    const CGPoint centre{b.origin.x + b.size.width / 2 - offset.x, b.origin.y + b.size.height / 2 - offset.y};
    mapView.setCenterCoordinate(mapView.convertPointToCoordinate(centre, &mapView), true);
    return done;
  }
  if (std::dynamic_pointer_cast<MapServiceUserLocationAnnotation>(view.annotation()) && mapView.userLocation().location)
    handleMapEvent("anchorpointtap", WXConvertVNMap::pointOfCoordinate(mapView.userLocation().location->coordinate()));
  return done;
}

std::optional<Done> VNMap::mapViewRequireLocationAuth(CLLocationManager& manager) {
  manager.requestAlwaysAuthorization();
  return done;
}

// ---- region changes --------------------------------------------------------------------------

void VNMap::scheduleRegionCheck(bool begin) {
  // The flag is read when the delay ends, not when the check is scheduled. A mapWillMoveByUser
  // arriving in between clears it, and this check then stays silent because that path sends its
  // own events. The weak reference lets the map go away while a check is pending.
  DispatchQueue::main()->asyncAfter(kRegionCheckDelay, [weak = weakAs<VNMap>(), begin] {
    auto self = weak.lock();
    if (!self || !self->canSendRegionchangeEvent_) return;
    const bool byUpdate = self->rotateCausedByUpdate_ || self->skewCausedByUpdate_;
    self->handleMapEvent("regionchange", json{{"type", begin ? "begin" : "end"},
                                              {"causedBy", byUpdate ? "update" : begin ? "gesture" : "drag"}});
    if (begin || !self->mapView_) return;
    // Runs after the event is sent, so the end of a change made by an update is still reported as
    // "update". Storing the map's actual angle and dropping the flag lets later changes count as
    // the user's. Skew is compared only when rotation already matches.
    if (self->mapView_->rotationDegree() != self->rotate_) {
      self->rotate_ = self->mapView_->rotationDegree();
      self->rotateCausedByUpdate_ = false;
    } else if (self->mapView_->cameraDegree() != self->skew_) {
      self->skew_ = self->mapView_->cameraDegree();
      self->skewCausedByUpdate_ = false;
    }
  });
}

std::optional<Done> VNMap::regionWillChangeAnimated(MapServiceMapView&, bool, bool) {
  canSendRegionchangeEvent_ = true;
  scheduleRegionCheck(true);
  return done;
}

// Clusters are regrouped at once on every region change, whether or not the delayed check later
// sends an event.
std::optional<Done> VNMap::regionDidChangeAnimated(MapServiceMapView&, bool, bool) {
  updateJoinClusterMarkers();
  scheduleRegionCheck(false);
  return done;
}

// Clearing the flag also silences the matching end check, since only regionWillChangeAnimated sets
// it again. The end event then comes from mapDidMoveByUser or mapDidZoomByUser, which can tell
// "drag" from "scale"; both begin alike as "gesture".
std::optional<Done> VNMap::mapWillMoveByUser(MapServiceMapView&, bool wasUserAction) {
  canSendRegionchangeEvent_ = false;
  handleMapEvent("regionchange", json{{"type", "begin"}, {"causedBy", wasUserAction ? "gesture" : "update"}});
  return done;
}

std::optional<Done> VNMap::mapWillZoomByUser(MapServiceMapView& mapView, bool wasUserAction) {
  return mapWillMoveByUser(mapView, wasUserAction);
}

std::optional<Done> VNMap::mapDidMoveByUser(MapServiceMapView&, bool wasUserAction) {
  handleMapEvent("regionchange", json{{"type", "end"}, {"causedBy", wasUserAction ? "drag" : "update"}});
  return done;
}

std::optional<Done> VNMap::mapDidZoomByUser(MapServiceMapView&, bool wasUserAction) {
  handleMapEvent("regionchange", json{{"type", "end"}, {"causedBy", wasUserAction ? "scale" : "update"}});
  return done;
}
