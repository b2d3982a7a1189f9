#pragma once
// What a location manager tells its delegate, on the main thread. Every operation is
// optional: the default body answers std::nullopt ("not implemented here"). Selectors that
// share their first keyword are overloads:
//   locationManager:didUpdateLocations:, locationManager:didFailWithError:,
//   locationManager:didUpdateHeading:, locationManager:didChangeAuthorizationStatus:,
//   locationManagerDidChangeAuthorization: (systems 14 and later; the older operation is then
//   sent only to delegates that lack this one).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class CLLocation;
class CLLocationManager;
struct CLHeading;

class CLLocationManagerDelegate {
 public:
  virtual ~CLLocationManagerDelegate() = default;

  virtual std::optional<Done> locationManager(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> locationManager(CLLocationManager&, const NSError&) { return std::nullopt; }
  virtual std::optional<Done> locationManager(CLLocationManager&, const CLHeading&) { return std::nullopt; }
  virtual std::optional<Done> locationManager(CLLocationManager&, int64_t /*status*/) { return std::nullopt; }
  virtual std::optional<Done> locationManagerDidChangeAuthorization(CLLocationManager&) { return std::nullopt; }
};
