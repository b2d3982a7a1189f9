#pragma once
// The map service's search client on the in-process data set (MapServiceSearchService):
// geocoding and reverse geocoding, around, keyword and polygon POI searches, input tips. Each request
// is logged and answered to the delegate on a later main-queue turn, in the order sent. It
// serves only once the app declared the privacy consent to the search class; otherwise
// requests fail with 1012. The service records each client made and dropped. Made with
// std::make_shared; main thread only; the owner keeps the client, the client its delegate
// weakly.
#include <cstdint>
#include <memory>

#include "platform/kits/mapservice/MapServiceSearchTypes.h"
#include "platform/runtime/NSObject.h"

class MapServiceSearchDelegate;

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

  // The service's code (and text) of a request refused for want of privacy consent.
  static constexpr int64_t kPrivacyRefusedCode = 1012;
  static constexpr const char* kPrivacyRefusedText = "Insufficient permission, service request rejected";
  static constexpr const char* kErrorDomain = "MapServiceSearchErrorDomain";

 private:
  std::weak_ptr<MapServiceSearchDelegate> delegate_;
};
