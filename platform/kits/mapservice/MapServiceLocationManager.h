#pragma once
// The map service's location manager: positions of the phone in GCJ-02, optionally with the
// service's reverse-geocoded address, either once (a request with a completion) or
// continuously (through the delegate). It reads the phone through a platform location
// manager of its own, converts each WGS-84 fix (MapServiceCoordinateConverter) and geocodes
// from the service's place table (MapServicePlaces).
// It serves only after the app declared the privacy consent to this class (MapServicePrivacy)
// and set an API key (MapServiceSharedServices); otherwise every request fails with the
// matching error. A one-position request while another is under way is refused (answers
// false). Answers come on the main thread on a later turn. Made with std::make_shared; main
// thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/kits/mapservice/MapServiceReGeocode.h"
#include "platform/location/CLLocation.h"
#include "platform/runtime/NSObject.h"

class CLLocationManager;
class MapServiceLocationManagerDelegate;

inline constexpr const char* MapServiceLocationErrorDomain = "MapServiceLocationErrorDomain";
inline constexpr int64_t MapServiceLocationErrorLocateFailed = 1;     // the phone could not be found
inline constexpr int64_t MapServiceLocationErrorDenied = 2;           // no permission, or services off
inline constexpr int64_t MapServiceLocationErrorInvalidKey = 3;       // no API key
inline constexpr int64_t MapServiceLocationErrorPrivacyNotAgreed = 4; // consent not declared as agreed

using MapServiceLocatingCompletion = std::function<void(const std::shared_ptr<CLLocation>& location,
                                                        const std::optional<MapServiceReGeocode>& reGeocode,
                                                        const std::optional<NSError>& error)>;

class MapServiceLocationManager : public NSObject {
 public:
  MapServiceLocationManager();
  ~MapServiceLocationManager() override;

  // The app's privacy declarations to this class.
  static void updatePrivacyShow(int64_t showStatus, int64_t privacyInfo);
  static void updatePrivacyAgree(int64_t agreeStatus);

  std::weak_ptr<MapServiceLocationManagerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<MapServiceLocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }

  double distanceFilter() const;
  void setDistanceFilter(double metres);
  double desiredAccuracy() const;
  void setDesiredAccuracy(double metres);
  // The kit's accuracy mode (recorded; it does not change the fixes).
  int64_t locationAccuracyMode() const { return accuracyMode_; }
  void setLocationAccuracyMode(int64_t mode) { accuracyMode_ = mode; }
  bool pausesLocationUpdatesAutomatically() const;
  void setPausesLocationUpdatesAutomatically(bool pauses);
  bool allowsBackgroundLocationUpdates() const;
  void setAllowsBackgroundLocationUpdates(bool allows);
  // Whether continuous updates carry the address.
  bool locatingWithReGeocode() const { return withReGeocode_; }
  void setLocatingWithReGeocode(bool on) { withReGeocode_ = on; }

  // One position; false (and no completion) while another one is under way.
  bool requestLocationWithReGeocode(bool withReGeocode, MapServiceLocatingCompletion completionBlock);
  void startUpdatingLocation();
  void stopUpdatingLocation();

  bool TEST_isUpdatingLocation() const { return continuous_; }

 private:
  class Receiver;
  struct OneShot {
    bool withReGeocode = false;
    MapServiceLocatingCompletion completion;
  };

  std::optional<NSError> serviceError() const;
  // Starts the platform manager, asking for permission first when none was decided.
  void beginLocating();
  void endLocatingWhenIdle();
  void received(const CLLocation& wgs84);
  void failed(const NSError& platformError);
  // Runs `call` on a later main-queue turn while this manager is alive.
  void later(std::function<void(MapServiceLocationManager&)> call);

  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<CLLocationManager> platform_;
  std::weak_ptr<MapServiceLocationManagerDelegate> delegate_;
  int64_t accuracyMode_ = 0;
  bool withReGeocode_ = false;
  bool continuous_ = false;
  std::optional<OneShot> oneShot_;
};
