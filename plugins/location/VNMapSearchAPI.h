#pragma once
// The native-page map search module's client over the map service's search client: page
// options to kit requests, kit answers to result objects. Each request keeps its own
// completion (and a POI request its page size) until its one answer; an answer whose request
// is no longer pending is dropped. The search client is made, after the privacy consent, on
// the first search. Main thread only; the module owns it.
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "plugins/location/VNMapModuleProtocol.h"

class MapServiceSearch;

class VNMapSearchAPI : public MapServiceSearchDelegate,
                       public VNMapModuleProtocol,
                       public std::enable_shared_from_this<VNMapSearchAPI> {
 public:
  std::string getProvider() override { return "amap"; }
  void reverseGeocode(const nlohmann::json& options, Completion block) override;
  void poiSearchNearBy(const nlohmann::json& options, Completion block) override;
  void poiKeywordsSearch(const nlohmann::json& options, Completion block) override;
  void inputTipsSearch(const nlohmann::json& options, Completion block) override;

  std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request,
                             const MapServiceReGeocodeSearchResponse& response) override;
  std::optional<Done> onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>& request,
                       const MapServicePOISearchResponse& response) override;
  std::optional<Done> onInputTipsSearchDone(const std::shared_ptr<MapServiceInputTipsSearchRequest>& request,
                             const MapServiceInputTipsSearchResponse& response) override;
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request, const NSError& error) override;

  // "pageNumber": the total over the page size, rounded up; a page size of 0 gives 1 with
  // results and 0 without.
  static int64_t pageCount(int64_t total, int64_t pageCapacity);

 private:
  struct Pending {
    Completion block;
    int64_t pageCapacity = 0;
    int64_t pageIndex = 1;
  };
  MapServiceSearch& search();
  void send(const std::shared_ptr<MapServiceSearchRequest>& request, Pending pending);
  // The request's pending entry, taken out; none when it was answered already.
  std::optional<Pending> take(const MapServiceSearchRequest* request);

  std::shared_ptr<MapServiceSearch> search_;
  std::map<const MapServiceSearchRequest*, std::pair<std::shared_ptr<MapServiceSearchRequest>, Pending>> pending_;
};
