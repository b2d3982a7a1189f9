#pragma once
// The search service behind every MapServiceSearch client: its data (POIs and tips, the
// places table and the world's POIs to start with; routes on the world's road graph), the log of the requests it received and of the clients made
// and dropped, and what tests make it do next (fail with a service code, or find nothing).
// Any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"

class MapServiceSearchService {
 public:
  static MapServiceSearchService& shared();

  // The requests received, oldest first, each as {"kind", the request's fields...}.
  std::vector<nlohmann::json> requestLog() const;
  void clearRequestLog();
  // "made" and "dropped" for each client, in order.
  std::vector<std::string> clientLog() const;

  // The next request fails with the service's code and, optionally, its description.
  void failNext(int64_t code, std::string description = {});
  // The next request finds nothing.
  void findNothingNext();
  // The next request is answered that many seconds later on the main queue's clock, so the
  // answers of later requests can come first.
  void delayNext(double seconds);
  void setPOIs(std::vector<MapServicePOI> pois);
  // The POIs and tips from the places table, no pending failure, empty logs.
  void reset();

  // ---- the client's side ----
  // What happens to a request: logged, then a failure code or the answer.
  struct Outcome {
    std::optional<NSError> failure;
    bool nothing = false;
    double delay = 0;  // seconds
  };
  Outcome receive(nlohmann::json logged);
  void clientMade();
  void clientDropped();
  MapServiceGeocodeSearchResponse geocode(const MapServiceGeocodeSearchRequest& request) const;
  MapServicePOISearchResponse aroundSearch(const MapServicePOIAroundSearchRequest& request) const;
  MapServicePOISearchResponse keywordsSearch(const MapServicePOIKeywordsSearchRequest& request) const;
  MapServicePOISearchResponse polygonSearch(const MapServicePOIPolygonSearchRequest& request) const;
  MapServiceInputTipsSearchResponse inputTips(const MapServiceInputTipsSearchRequest& request) const;
  MapServiceReGeocodeSearchResponse reGeocode(const MapServiceReGeocodeSearchRequest& request) const;
  MapServiceRouteSearchResponse driving(const MapServiceDrivingCalRouteSearchRequest& request) const;
  MapServiceRouteSearchResponse walking(const MapServiceWalkingRouteSearchRequest& request) const;
  MapServiceRouteSearchResponse transit(const MapServiceTransitRouteSearchRequest& request) const;

 private:
  MapServiceSearchService();

  mutable std::mutex mutex_;
  std::vector<MapServicePOI> pois_;      // guarded by mutex_
  std::vector<nlohmann::json> log_;      // guarded by mutex_
  std::vector<std::string> clientLog_;   // guarded by mutex_
  std::optional<NSError> failNext_;      // guarded by mutex_
  bool nothingNext_ = false;             // guarded by mutex_
  double delayNext_ = 0;                 // guarded by mutex_
};
