#pragma once
// What a location provider tells the geolocation feature (spelled so), on the main thread.
// Every operation is optional: the default body answers std::nullopt. Selectors that share
// their first keyword are overloads:
//   locationServer:didUpdateLocations:geocodeCompletion: (the device provider; no address),
//   amapLocationServer:didUpdateLocations:geocodeCompletion: (the map service's; one location
//     and its address, if any),
//   locationServer:didFailWithError:,
//   locationServer:geocodeCompletion:error: (the device provider's reverse geocoding).
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class CLLocation;
class ZPLocationAddress;
class ZPLocationServer;

class ZPLocationServerDelegete {
 public:
  using Locations = std::vector<std::shared_ptr<CLLocation>>;
  virtual ~ZPLocationServerDelegete() = default;

  virtual std::optional<Done> locationServer(ZPLocationServer&, const Locations& /*didUpdateLocations*/,
                                             const std::shared_ptr<ZPLocationAddress>& /*geocodeCompletion*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> amapLocationServer(ZPLocationServer&, const Locations& /*didUpdateLocations*/,
                                                 const std::shared_ptr<ZPLocationAddress>& /*geocodeCompletion*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> locationServer(ZPLocationServer&, const NSError& /*didFailWithError*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> locationServer(ZPLocationServer&, const std::shared_ptr<ZPLocationAddress>& /*geocodeCompletion*/,
                                             const std::optional<NSError>& /*error*/) {
    return std::nullopt;
  }
};
