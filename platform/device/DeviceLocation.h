#pragma once
// The simulated phone's whereabouts and location settings: whether location services are on,
// the app's permission and what the user answers when the system asks for it, the precise-
// location switch, the fixes its receiver makes, its compass, receiver failures, and what the
// geocoding service answers for each place. The platform's location managers and geocoder
// read and listen here. Main thread only; listeners are called on it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One position the receiver worked out; the platform's numbers (-1: not known).
struct LocationFix {
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
  double horizontalAccuracy = 0;
  double verticalAccuracy = -1;
  double speed = -1;
  double course = -1;
  double timestamp = 0;  // seconds since 1970; 0 means "when fed"
};

struct CompassReading {
  double magneticHeading = 0;
  double trueHeading = -1;
  double headingAccuracy = -1;
  double timestamp = 0;  // seconds since 1970; 0 means "when fed"
};

// What the geocoding service knows of a place, as the platform's placemark names it.
struct PlaceDescription {
  std::optional<std::string> name, thoroughfare, subThoroughfare, locality, subLocality, administrativeArea,
      subAdministrativeArea, postalCode, ISOcountryCode, country;
};

// The geocoding service's answer for locations near a point: a place or an error code.
struct GeocoderPlace {
  double latitude = 0;
  double longitude = 0;
  std::optional<PlaceDescription> placemark;
  int64_t errorCode = 0;  // the platform's error code when there is no placemark
};

// The app's permission, numbered as the platform numbers it.
enum class LocationPermission : int64_t {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4
};

class DeviceLocation {
 public:
  // What the user does with the system's permission prompt.
  enum class PromptAnswer { Allow, Deny, Wait };

  struct Listener {
    std::function<void()> authorizationChanged;  // services, permission or precise switch changed
    std::function<void(const std::vector<LocationFix>&)> fixes;
    std::function<void(int64_t errorCode)> failed;
    std::function<void(const CompassReading&)> heading;
  };

  static DeviceLocation& current();

  // ---- settings ----
  bool servicesEnabled() const { return servicesEnabled_; }
  void setServicesEnabled(bool on);
  LocationPermission permission() const { return permission_; }
  // The user decides in the settings: an open prompt is closed.
  void setPermission(LocationPermission permission);
  bool reducedAccuracy() const { return reducedAccuracy_; }
  void setReducedAccuracy(bool reduced);

  // ---- the permission prompt ----
  // Allow grants what the app asked for (always, or while in use), on the next main-queue
  // turn; Wait leaves the prompt open until another answer is given.
  PromptAnswer promptAnswer() const { return promptAnswer_; }
  void setPromptAnswer(PromptAnswer answer);
  // The app asks; the system shows its prompt only while the permission is not determined
  // and no prompt is open.
  void requestAuthorization(bool always);
  bool isPromptOpen() const { return promptOpen_; }
  int promptsShown() const { return promptsShown_; }

  // ---- the receiver and the compass ----
  // One update of the receiver; the last fix becomes where the phone is.
  void feed(std::vector<LocationFix> fixes);
  const std::optional<LocationFix>& currentFix() const { return current_; }
  // The receiver cannot find the phone (the platform's error code).
  void fail(int64_t errorCode);
  void feedHeading(CompassReading reading);
  const std::optional<CompassReading>& currentHeading() const { return heading_; }

  // ---- the geocoding service ----
  // Adds places; one at the same point replaces the older one.
  void addGeocoderPlaces(const std::vector<GeocoderPlace>& places);
  const std::vector<GeocoderPlace>& geocoderPlaces() const { return places_; }
  // Seconds on the clock the service takes to answer (0: on the next main-queue turn).
  double geocoderDelay() const { return geocoderDelay_; }
  void setGeocoderDelay(double seconds) { geocoderDelay_ = seconds; }
  // What the service was asked and answered, in order: "asked LAT,LON" and "answered LAT,LON".
  void noteGeocoder(const std::string& what, double latitude, double longitude);
  const std::vector<std::string>& geocoderLog() const { return geocoderLog_; }

  int addListener(Listener listener);
  void removeListener(int token);

  // A new phone: services on, nothing asked, the user would allow, no fix, no places, a
  // geocoder that answers at once. Listeners
  // stay: they belong to live platform objects.
  void reset();

 private:
  void notifyAuthorization();
  void answerPrompt();

  bool servicesEnabled_ = true;
  LocationPermission permission_ = LocationPermission::NotDetermined;
  bool reducedAccuracy_ = false;
  PromptAnswer promptAnswer_ = PromptAnswer::Allow;
  bool promptOpen_ = false;
  bool promptAsksAlways_ = false;
  int promptsShown_ = 0;
  uint64_t promptGeneration_ = 0;  // a scheduled answer acts only on the prompt it was meant for
  std::optional<LocationFix> current_;
  std::optional<CompassReading> heading_;
  std::vector<GeocoderPlace> places_;
  double geocoderDelay_ = 0;
  std::vector<std::string> geocoderLog_;
  int nextToken_ = 1;
  std::map<int, Listener> listeners_;
};
