/*
 * Serves single and continuous position requests from one platform location manager. Both kinds
 * pass serviceError first, and a refusal is answered through later. An accepted request sets
 * oneShot_ or continuous_ and then calls beginLocating; a fix or failure coming back through
 * Receiver serves whichever of the two is set. As they share the platform manager,
 * endLocatingWhenIdle stops it once neither is set.
 */
#include "platform/kits/mapservice/MapServiceLocationManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/mapservice/MapServiceCoordinateConverter.h"
#include "platform/kits/mapservice/MapServiceLocationManagerDelegate.h"
#include "platform/kits/mapservice/MapServicePlaces.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLLocationManagerDelegate.h"

// Hears the kit's own platform manager. The kit owns it and outlives it, so the plain back
// pointer is safe.
class MapServiceLocationManager::Receiver : public CLLocationManagerDelegate {
 public:
  explicit Receiver(MapServiceLocationManager* owner) : owner_(owner) {}
  std::optional<Done> locationManager(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& locations) override {
    // The platform puts the newest fix last. An empty batch is dropped, since back() on an empty
    // vector is undefined.
    if (!locations.empty()) owner_->received(*locations.back());
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, const NSError& error) override {
    owner_->failed(error);
    return done;
  }
  using CLLocationManagerDelegate::locationManager;

 private:
  MapServiceLocationManager* owner_;
};

MapServiceLocationManager::MapServiceLocationManager()
    : receiver_(std::make_shared<Receiver>(this)), platform_(std::make_shared<CLLocationManager>()) {
  platform_->setDelegate(receiver_);
}

// Receiver keeps a plain pointer to this object, so the platform manager is cut off from it before
// that pointer dangles.
MapServiceLocationManager::~MapServiceLocationManager() { platform_->setDelegate({}); }

void MapServiceLocationManager::updatePrivacyShow(int64_t showStatus, int64_t privacyInfo) {
  MapServicePrivacy::shared().updatePrivacyShow(MapServiceKitClass::LocationManager, showStatus, privacyInfo);
}

void MapServiceLocationManager::updatePrivacyAgree(int64_t agreeStatus) {
  MapServicePrivacy::shared().updatePrivacyAgree(MapServiceKitClass::LocationManager, agreeStatus);
}

// These settings live in the platform manager alone; with no copy here, the getters cannot
// disagree with it.
double MapServiceLocationManager::distanceFilter() const { return platform_->distanceFilter(); }
void MapServiceLocationManager::setDistanceFilter(double metres) { platform_->setDistanceFilter(metres); }
double MapServiceLocationManager::desiredAccuracy() const { return platform_->desiredAccuracy(); }
void MapServiceLocationManager::setDesiredAccuracy(double metres) { platform_->setDesiredAccuracy(metres); }
bool MapServiceLocationManager::pausesLocationUpdatesAutomatically() const {
  return platform_->pausesLocationUpdatesAutomatically();
}
void MapServiceLocationManager::setPausesLocationUpdatesAutomatically(bool pauses) {
  platform_->setPausesLocationUpdatesAutomatically(pauses);
}
bool MapServiceLocationManager::allowsBackgroundLocationUpdates() const {
  return platform_->allowsBackgroundLocationUpdates();
}
void MapServiceLocationManager::setAllowsBackgroundLocationUpdates(bool allows) {
  platform_->setAllowsBackgroundLocationUpdates(allows);
}

std::optional<NSError> MapServiceLocationManager::serviceError() const {
  // Consent is checked before the key, so a caller missing both gets code 4, not 3.
  if (!MapServicePrivacy::shared().serviceAllowed(MapServiceKitClass::LocationManager))
    return NSError::make(MapServiceLocationErrorDomain, MapServiceLocationErrorPrivacyNotAgreed,
                         "privacy consent not agreed");
  if (MapServiceSharedServices::sharedServices().apiKey().empty())
    return NSError::make(MapServiceLocationErrorDomain, MapServiceLocationErrorInvalidKey, "invalid API key");
  return std::nullopt;
}

bool MapServiceLocationManager::requestLocationWithReGeocode(bool withReGeocode,
                                                             MapServiceLocatingCompletion completionBlock) {
  // Tested before the service check: while one request waits, a second gets false even if consent
  // or key has since gone.
  if (oneShot_) return false;
  if (auto error = serviceError()) {
    // The caller gets its true before the completion runs. oneShot_ stays empty, so this refusal
    // does not block the next request.
    later([error = *error, completion = std::move(completionBlock)](MapServiceLocationManager&) {
      if (completion) completion(nullptr, std::nullopt, error);
    });
    return true;
  }
  // Stored before locating starts, so that an answer from the platform finds the request waiting.
  oneShot_ = OneShot{withReGeocode, std::move(completionBlock)};
  beginLocating();
  return true;
}

void MapServiceLocationManager::startUpdatingLocation() {
  if (auto error = serviceError()) {
    later([error = *error](MapServiceLocationManager& self) {
      if (auto delegate = self.delegate_.lock()) delegate->mapLocationManager(self, error);
    });
    return;
  }
  continuous_ = true;
  beginLocating();
}

void MapServiceLocationManager::stopUpdatingLocation() {
  // A waiting one-position request keeps the platform manager running; its answer then stops it.
  continuous_ = false;
  endLocatingWhenIdle();
}

void MapServiceLocationManager::beginLocating() {
  if (CLLocationManager::authorizationStatus() == kCLAuthorizationStatusNotDetermined) {
    auto delegate = delegate_.lock();
    // What counts is whether the delegate implements the call. With no delegate, or std::nullopt
    // from it, the kit asks for permission itself.
    if (!delegate || !delegate->mapLocationManagerRequiresAuthorization(*this, *platform_))
      platform_->requestWhenInUseAuthorization();
  }
  // Started even while permission is undecided, so that the user's later decision reaches the
  // waiting request. A request joining continuous updating finds it running already.
  if (!platform_->TEST_isUpdatingLocation()) platform_->startUpdatingLocation();
}

void MapServiceLocationManager::endLocatingWhenIdle() {
  if (!continuous_ && !oneShot_) platform_->stopUpdatingLocation();
}

void MapServiceLocationManager::received(const CLLocation& wgs84) {
  auto self = selfAs<MapServiceLocationManager>();  // a completion or the delegate may drop us
  const CLLocation location(MapServiceCoordinateConverter::gcj02FromWGS84(wgs84.coordinate()), wgs84.altitude(),
                            wgs84.horizontalAccuracy(), wgs84.verticalAccuracy(), wgs84.course(), wgs84.speed(),
                            wgs84.timestamp());
  auto shared = std::make_shared<CLLocation>(location);
  auto address = [&](bool wanted) {
    return wanted ? MapServicePlaces::reverseGeocode(location.coordinate()) : std::nullopt;
  };
  // Emptied before the completion runs, so the completion may ask for another position at once
  // instead of being refused. That new request waits for the next fix, and endLocatingWhenIdle
  // sees it and keeps the platform running.
  if (auto oneShot = std::exchange(oneShot_, std::nullopt)) {
    if (oneShot->completion) oneShot->completion(shared, address(oneShot->withReGeocode), std::nullopt);
  }
  if (continuous_)
    if (auto delegate = delegate_.lock()) delegate->mapLocationManager(*this, shared, address(withReGeocode_));
  endLocatingWhenIdle();
}

void MapServiceLocationManager::failed(const NSError& platformError) {
  auto self = selfAs<MapServiceLocationManager>();
  // Codes have meaning within their domain only, so both must match. Other failures, such as an
  // unknown location, become LocateFailed.
  const bool denied = platformError.domain == kCLErrorDomain && platformError.code == kCLErrorDenied;
  const NSError error = denied ? NSError::make(MapServiceLocationErrorDomain, MapServiceLocationErrorDenied,
                                               "location permission denied")
                               : NSError::make(MapServiceLocationErrorDomain, MapServiceLocationErrorLocateFailed,
                                               "location failed");
  if (auto oneShot = std::exchange(oneShot_, std::nullopt)) {
    if (oneShot->completion) oneShot->completion(nullptr, std::nullopt, error);
  }
  if (continuous_) {
    // Cleared before the delegate hears, so a delegate that starts updating again from this call
    // is not undone afterwards.
    continuous_ = false;
    if (auto delegate = delegate_.lock()) delegate->mapLocationManager(*this, error);
  }
  endLocatingWhenIdle();
}

void MapServiceLocationManager::later(std::function<void(MapServiceLocationManager&)> call) {
  // The weak pointer keeps a queued answer from prolonging the manager's life; if it is gone by
  // then, the call is dropped, completion included.
  DispatchQueue::main()->async([weak = weakAs<MapServiceLocationManager>(), call = std::move(call)] {
    if (auto self = weak.lock()) call(*self);
  });
}
