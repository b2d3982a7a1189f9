#pragma once
// The map service's search client on the in-process data set (MapServiceSearchService):
// geocoding and reverse geocoding, around, keyword and polygon POI searches, input tips, and
// driving, walking and transit routes on the world's road graph. Each request is logged and
// answered on a later main-queue turn, in the order sent unless the service was told to delay
// an answer; the answer goes to the delegate the client had when the request was sent. It
// serves only once the app declared the privacy consent to the search class; otherwise
// requests fail with 1012. The service records each client made and dropped. Made with
// std::make_shared; main thread only; the owner keeps the client, the client its delegate
// weakly.
#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"
#include "platform/runtime/NSObject.h"

class MapServiceSearchDelegate;
class MapServiceSearchService;

class MapServiceSearch : public NSObject {
 public:
  MapServiceSearch();
  ~MapServiceSearch() override;

  // The app's privacy declarations to this class.
  static void updatePrivacyShow(int64_t showStatus, int64_t privacyInfo);
  static void updatePrivacyAgree(int64_t agreeStatus);

  std::weak_ptr<MapServiceSearchDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<MapServiceSearchDelegate> delegate) { delegate_ = std::move(delegate); }

  void geocodeSearch(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request);
  void reGeocodeSearch(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request);
  void POIAroundSearch(const std::shared_ptr<MapServicePOIAroundSearchRequest>& request);
  void POIKeywordsSearch(const std::shared_ptr<MapServicePOIKeywordsSearchRequest>& request);
  void POIPolygonSearch(const std::shared_ptr<MapServicePOIPolygonSearchRequest>& request);
  void inputTipsSearch(const std::shared_ptr<MapServiceInputTipsSearchRequest>& request);
  void drivingCalRouteSearch(const std::shared_ptr<MapServiceDrivingCalRouteSearchRequest>& request);
  void walkingRouteSearch(const std::shared_ptr<MapServiceWalkingRouteSearchRequest>& request);
  void transitRouteSearch(const std::shared_ptr<MapServiceTransitRouteSearchRequest>& request);

  // The service's code (and text) of a request refused for want of privacy consent.
  static constexpr int64_t kPrivacyRefusedCode = 1012;
  static constexpr const char* kPrivacyRefusedText = "Insufficient permission, service request rejected";
  static constexpr const char* kErrorDomain = "MapServiceSearchErrorDomain";
  static constexpr int64_t kMissingParameterCode = 1201;
  static constexpr const char* kMissingParameterText = "Missing required parameter";

 private:
  template <class Request>
  void routeSearch(const std::shared_ptr<Request>& request, nlohmann::json logged,
                   MapServiceRouteSearchResponse (MapServiceSearchService::*plan)(const Request&) const);

  std::weak_ptr<MapServiceSearchDelegate> delegate_;
};
