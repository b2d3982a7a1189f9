#pragma once
// What the search client tells about each request, on the main queue; every request gets
// exactly one call, with the request it answers. The client holds its delegate weakly. Every
// operation is optional (std::nullopt: not implemented here).
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"
#include "platform/runtime/Done.h"

class MapServiceSearchDelegate {
 public:
  virtual ~MapServiceSearchDelegate() = default;
  virtual std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>&,
                                                  const MapServiceGeocodeSearchResponse&) {
    return std::nullopt;
  }
  virtual std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>&,
                                                    const MapServiceReGeocodeSearchResponse&) {
    return std::nullopt;
  }
  // Around and keyword searches both answer here.
  virtual std::optional<Done> onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>&,
                                              const MapServicePOISearchResponse&) {
    return std::nullopt;
  }
  virtual std::optional<Done> onInputTipsSearchDone(const std::shared_ptr<MapServiceInputTipsSearchRequest>&,
                                                    const MapServiceInputTipsSearchResponse&) {
    return std::nullopt;
  }
  // Driving, walking and transit routes answer here.
  virtual std::optional<Done> onRouteSearchDone(const std::shared_ptr<MapServiceRouteSearchBaseRequest>&,
                                                const MapServiceRouteSearchResponse&) {
    return std::nullopt;
  }
  // The request failed: the service's code (MapServiceSearch's domain) and its description.
  virtual std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>&, const NSError&) {
    return std::nullopt;
  }
};
