#pragma once
// What the kit's map view tells and asks its delegate, always on the main thread. Every
// operation is optional: a view or renderer answer of null, and std::nullopt elsewhere, mean
// "not implemented here", and the map view goes on with its default. Each name is the
// selector's part after "mapView:" (mapView:viewForAnnotation: is viewForAnnotation).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/location/CLLocation.h"
#include "platform/runtime/Done.h"

class CLLocationManager;
class MapServiceAnnotation;
class MapServiceAnnotationView;
class MapServiceMapView;
class MapServiceOverlay;
class MapServiceOverlayRenderer;
struct MapServiceUserLocation;

// A point of interest of the base map that a finger touched.
struct MapServiceTouchPoi {
  std::string name;
  std::string uid;
  CLLocationCoordinate2D coordinate;
};

class MapServiceMapViewDelegate {
 public:
  virtual ~MapServiceMapViewDelegate() = default;

  virtual std::shared_ptr<MapServiceAnnotationView> viewForAnnotation(MapServiceMapView&,
                                                                      const std::shared_ptr<MapServiceAnnotation>&) {
    return nullptr;
  }
  virtual std::shared_ptr<MapServiceOverlayRenderer> rendererForOverlay(MapServiceMapView&,
                                                                        const std::shared_ptr<MapServiceOverlay>&) {
    return nullptr;
  }
  virtual std::optional<Done> didSelectAnnotationView(MapServiceMapView&, MapServiceAnnotationView&) { return {}; }
  virtual std::optional<Done> didDeselectAnnotationView(MapServiceMapView&, MapServiceAnnotationView&) { return {}; }
  virtual std::optional<Done> didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView&) { return {}; }
  // A position (updatingLocation) or a heading of the phone.
  virtual std::optional<Done> didUpdateUserLocation(MapServiceMapView&, const MapServiceUserLocation&,
                                                    bool /*updatingLocation*/) {
    return {};
  }
  virtual std::optional<Done> didFailToLocateUserWithError(MapServiceMapView&, const NSError&) { return {}; }
  // The camera is about to change and has changed: by the user's fingers, or by the app.
  virtual std::optional<Done> regionWillChangeAnimated(MapServiceMapView&, bool /*animated*/, bool /*wasUserAction*/) {
    return {};
  }
  virtual std::optional<Done> regionDidChangeAnimated(MapServiceMapView&, bool /*animated*/, bool /*wasUserAction*/) {
    return {};
  }
  virtual std::optional<Done> mapWillMoveByUser(MapServiceMapView&, bool /*wasUserAction*/) { return {}; }
  virtual std::optional<Done> mapDidMoveByUser(MapServiceMapView&, bool /*wasUserAction*/) { return {}; }
  virtual std::optional<Done> mapWillZoomByUser(MapServiceMapView&, bool /*wasUserAction*/) { return {}; }
  virtual std::optional<Done> mapDidZoomByUser(MapServiceMapView&, bool /*wasUserAction*/) { return {}; }
  virtual std::optional<Done> didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D) { return {}; }
  // didTouchPois:; without an answer the touch counts as a single tap.
  virtual std::optional<Done> didTouchPois(MapServiceMapView&, const std::vector<MapServiceTouchPoi>&) { return {}; }
  virtual std::optional<Done> mapViewDidFinishLoadingMap(MapServiceMapView&) { return {}; }
  virtual std::optional<Done> mapViewDidFailLoadingMap(MapServiceMapView&, const NSError&) { return {}; }
  // mapViewRequireLocationAuth: the kit needs permission; the manager to ask is given.
  virtual std::optional<Done> mapViewRequireLocationAuth(CLLocationManager&) { return {}; }
};
