#pragma once
// The map service's search client: geocoding and reverse geocoding on the kit's in-process
// data set (MapServicePlaces). Requests are answered on a later main-queue turn, through the
// delegate, with the request they answer; without the privacy consent to this class or an API
// key they fail with the kit's errors. Every request sent and every client made or dropped is
// written to the kit's log (TEST_log), for tests. Made with std::make_shared; main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class MapServiceSearchDelegate;
class MapServiceGeocodeSearchRequest;
class MapServiceReGeocodeSearchRequest;

inline constexpr const char* MapServiceSearchErrorDomain = "MapServiceSearchErrorDomain";
inline constexpr int64_t MapServiceSearchErrorInvalidUserKey = 1002;
inline constexpr int64_t MapServiceSearchErrorPrivacyNotAgreed = 1901;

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

  // "made", "dropped" and each request's description, in order, since the last clear.
  static std::vector<std::string> TEST_log();
  static void TEST_clearLog();

 private:
  std::weak_ptr<MapServiceSearchDelegate> delegate_;
};
