#pragma once
// The platform's location manager, fed by the simulated phone (platform/device/
// DeviceLocation): the services switch and the app's authorisation, permission requests, the
// accuracy and update settings, location and heading updates. Its delegate hears everything
// on the main thread, on a later turn than the call or the event that caused it:
// - the first delegate a manager gets is told the authorisation status once;
// - every change of services, authorisation or precise location is told to every manager;
// - while updating and authorised, each receiver update is delivered, less the locations
//   closer than `distanceFilter` to the last one delivered; starting delivers where the phone
//   is, when known; a stopped manager delivers nothing more;
// - starting without permission, or with services off, fails with kCLErrorDenied.
// Made with std::make_shared; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/location/CLLocation.h"
#include "platform/runtime/NSObject.h"

class CLLocationManagerDelegate;
struct LocationFix;
struct NSError;

// CLAuthorizationStatus
inline constexpr int64_t kCLAuthorizationStatusNotDetermined = 0;
inline constexpr int64_t kCLAuthorizationStatusRestricted = 1;
inline constexpr int64_t kCLAuthorizationStatusDenied = 2;
inline constexpr int64_t kCLAuthorizationStatusAuthorizedAlways = 3;
inline constexpr int64_t kCLAuthorizationStatusAuthorizedWhenInUse = 4;
// CLAccuracyAuthorization
inline constexpr int64_t CLAccuracyAuthorizationFullAccuracy = 0;
inline constexpr int64_t CLAccuracyAuthorizationReducedAccuracy = 1;

// Errors of the location services.
inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";
inline constexpr int64_t kCLErrorLocationUnknown = 0;
inline constexpr int64_t kCLErrorDenied = 1;
inline constexpr int64_t kCLErrorNetwork = 2;
inline constexpr int64_t kCLErrorGeocodeFoundNoResult = 8;

class CLLocationManager : public NSObject {
 public:
  CLLocationManager();
  ~CLLocationManager() override;

  static bool locationServicesEnabled();
  // The app's authorisation; denied while location services are off.
  static int64_t authorizationStatus();
  static bool headingAvailable() { return true; }
  int64_t accuracyAuthorization() const;

  std::weak_ptr<CLLocationManagerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<CLLocationManagerDelegate> delegate);

  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  bool pausesLocationUpdatesAutomatically() const { return pausesAutomatically_; }
  void setPausesLocationUpdatesAutomatically(bool pauses) { pausesAutomatically_ = pauses; }
  bool allowsBackgroundLocationUpdates() const { return allowsBackground_; }
  void setAllowsBackgroundLocationUpdates(bool allows) { allowsBackground_ = allows; }
  // The last location delivered to this manager.
  std::shared_ptr<CLLocation> location() const { return location_; }

  // Shows the system's prompt when the app's permission is not determined yet.
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  void startUpdatingHeading();
  void stopUpdatingHeading();

  bool TEST_isUpdatingLocation() const { return updating_; }

 private:
  static bool authorized();
  void receive(const std::vector<LocationFix>& fixes);
  void tellAuthorization();
  void deliver(std::vector<std::shared_ptr<CLLocation>> locations);
  void fail(NSError error);
  // Runs `call` with the delegate on a later main-queue turn, while both are alive.
  template <class Call>
  void later(Call call);

  std::weak_ptr<CLLocationManagerDelegate> delegate_;
  bool toldFirstDelegate_ = false;
  double distanceFilter_ = kCLDistanceFilterNone;
  double desiredAccuracy_ = kCLLocationAccuracyBest;
  bool pausesAutomatically_ = true;
  bool allowsBackground_ = false;
  bool updating_ = false;
  bool updatingHeading_ = false;
  std::shared_ptr<CLLocation> location_;
  std::optional<CLLocationCoordinate2D> lastDelivered_;  // for the distance filter
  int listenerToken_ = 0;
};
