#pragma once
// What the search client tells about each request, on the main queue; every request gets
// exactly one call. The client holds its delegate weakly.
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"

class MapServiceSearchDelegate {
 public:
  virtual ~MapServiceSearchDelegate() = default;
  virtual void onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>&,
                                     const MapServiceReGeocodeSearchResponse&) {}
  // Around and keyword searches both answer here.
  virtual void onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>&, const MapServicePOISearchResponse&) {}
  virtual void onInputTipsSearchDone(const std::shared_ptr<MapServiceInputTipsSearchRequest>&,
                                     const MapServiceInputTipsSearchResponse&) {}
  virtual void didFailWithError(const std::shared_ptr<MapServiceSearchRequest>&, const NSError&) {}
};
