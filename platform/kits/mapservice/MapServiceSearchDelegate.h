#pragma once
// What the search client tells its delegate, on the main thread, each answer with the
// request it answers. Every operation is optional (std::nullopt: not implemented here).
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class MapServiceSearchRequest;
class MapServiceGeocodeSearchRequest;
class MapServiceReGeocodeSearchRequest;
struct MapServiceGeocodeSearchResponse;
struct MapServiceReGeocodeSearchResponse;

class MapServiceSearchDelegate {
 public:
  virtual ~MapServiceSearchDelegate() = default;
  virtual std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>&,
                                                  const MapServiceGeocodeSearchResponse&) {
    return {};
  }
  virtual std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>&,
                                                    const MapServiceReGeocodeSearchResponse&) {
    return {};
  }
  // The request failed: the kit's error code and localised description.
  virtual std::optional<Done> searchRequestDidFail(const std::shared_ptr<MapServiceSearchRequest>&, const NSError&) {
    return {};
  }
};
