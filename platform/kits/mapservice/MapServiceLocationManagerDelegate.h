#pragma once
// What the map service's location manager tells its delegate, on the main thread. Every
// operation is optional (std::nullopt: not implemented here):
// - a continuous update: the GCJ-02 location and, while locating with reverse geocoding, the
//   address (absent when the service knows no place there);
// - a failure of continuous updating;
// - the kit needs location permission: the delegate asks the platform manager it is given;
//   without this operation the kit asks for permission while in use itself.
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/kits/mapservice/MapServiceReGeocode.h"
#include "platform/runtime/Done.h"

class CLLocation;
class CLLocationManager;
class MapServiceLocationManager;

class MapServiceLocationManagerDelegate {
 public:
  virtual ~MapServiceLocationManagerDelegate() = default;

  virtual std::optional<Done> mapLocationManager(MapServiceLocationManager&, const std::shared_ptr<CLLocation>&,
                                                 const std::optional<MapServiceReGeocode>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> mapLocationManager(MapServiceLocationManager&, const NSError&) { return std::nullopt; }
  virtual std::optional<Done> mapLocationManagerRequiresAuthorization(MapServiceLocationManager&,
                                                                      CLLocationManager& /*platformManager*/) {
    return std::nullopt;
  }
};
