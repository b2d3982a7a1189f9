#pragma once
// The geocoding step of a route search: a place name is geocoded in its city through the
// shared search client; a point object is taken as it is. A name that geocodes to nothing
// completes with an error, so the chain answers instead of waiting for ever. It takes only
// the answers to its own request. Main thread only; the runner owns it.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "plugins/location/XTask.h"

class MapServiceSearch;

class ZPGISGeoTask : public XTask, public MapServiceSearchDelegate {
 public:
  // The error a name that geocodes to nothing completes with.
  static constexpr const char* kErrorDomain = "ZPGISGeoTask";
  static constexpr int64_t kNotFoundCode = -1;

  void setSearch(const std::shared_ptr<MapServiceSearch>& search) { search_ = search; }
  void setPlace(nlohmann::json place) { place_ = std::move(place); }
  void setCity(std::optional<std::string> city) { city_ = std::move(city); }
  const std::optional<MapServiceGeoPoint>& geocode() const { return geocode_; }

  void mainInContext(const std::shared_ptr<XTaskExecute>& context, Result result) override;

  std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request,
                                          const MapServiceGeocodeSearchResponse& response) override;
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                       const NSError& error) override;

 private:
  std::weak_ptr<MapServiceSearch> search_;
  nlohmann::json place_;
  std::optional<std::string> city_;
  std::optional<MapServiceGeoPoint> geocode_;
  std::shared_ptr<MapServiceSearchRequest> sent_;
};
