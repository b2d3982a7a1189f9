#pragma once
// The search service behind every MapServiceSearch client: its data (POIs and tips, the
// places table to start with), the log of the requests it received, and what tests make it
// do next (fail with a service code, or find nothing). Any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceSearchTypes.h"

class MapServiceSearchService {
 public:
  static MapServiceSearchService& shared();

  // The requests received, oldest first, each as {"kind", the request's fields...}.
  std::vector<nlohmann::json> requestLog() const;
  void clearRequestLog();

  // The next request fails with the service's code.
  void failNext(int64_t code);
  // The next request finds nothing.
  void findNothingNext();
  void setPOIs(std::vector<MapServicePOI> pois);
  // The POIs and tips from the places table, no pending failure, an empty log.
  void reset();

  // ---- the client's side ----
  // What happens to a request: logged, then a failure code or the answer.
  struct Outcome {
    std::optional<int64_t> failure;
    bool nothing = false;
  };
  Outcome receive(nlohmann::json logged);
  MapServicePOISearchResponse aroundSearch(const MapServicePOIAroundSearchRequest& request) const;
  MapServicePOISearchResponse keywordsSearch(const MapServicePOIKeywordsSearchRequest& request) const;
  MapServiceInputTipsSearchResponse inputTips(const MapServiceInputTipsSearchRequest& request) const;
  MapServiceReGeocodeSearchResponse reGeocode(const MapServiceReGeocodeSearchRequest& request) const;

 private:
  MapServiceSearchService();

  mutable std::mutex mutex_;
  std::vector<MapServicePOI> pois_;      // guarded by mutex_
  std::vector<nlohmann::json> log_;      // guarded by mutex_
  std::optional<int64_t> failNext_;      // guarded by mutex_
  bool nothingNext_ = false;             // guarded by mutex_
};
