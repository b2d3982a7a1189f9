/*
 * Adapts the map service's location manager to the common provider interface. Init supplies the
 * key and privacy consent before creating the manager, and startLocation then asks for either
 * continuous updates or a single result. Both routes end in reportLocation or reportFailure, which
 * pass the outcome to the provider's delegate. The provider owns the manager, while the manager
 * and pending requests refer back to it weakly.
 */
#include "plugins/location/ZPLocationAMap.h"

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/kits/mapservice/MapServiceLocationManager.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/location/CLLocationManager.h"
#include "platform/ui/UIDevice.h"
#include "plugins/location/ZPAMapAddress.h"
#include "plugins/location/ZPLocationServerDelegete.h"
#include "plugins/location/ZPMapServiceConsent.h"

void ZPLocationAMap::init() {
  const auto amap = NSBundle::mainBundle().objectForInfoDictionaryKey("amap");
  // A missing "amap" entry, or an "appkey" that is not a string, leads to an empty key instead of
  // an exception.
  const auto key = amap.is_object() ? amap.value("appkey", nlohmann::json()) : nlohmann::json();
  MapServiceSharedServices::sharedServices().setApiKey(key.is_string() ? key.get<std::string>() : std::string());
  // Consent must be declared before the manager is created on the next line, since the map service
  // refuses to locate without it.
  ZPMapServiceConsent::declare(&MapServiceLocationManager::updatePrivacyShow, &MapServiceLocationManager::updatePrivacyAgree,
                               ZPMapServiceConsent::Order::AgreeFirst);
  locationManager_ = std::make_shared<MapServiceLocationManager>();
  locationManager_->setDelegate(weakAs<ZPLocationAMap>());
}

ZPLocationAMap::~ZPLocationAMap() {
  // The manager is null if init never ran. Otherwise it is stopped and detached, so it makes no
  // calls to a destroyed provider.
  if (!locationManager_) return;
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate({});
}

// Returns the spelling used in answers, not the one given: null and "GCJ02" both become "gcj02".
// An empty string, "wgs84" or a non-string yields nothing, meaning unsupported.
std::optional<std::string> ZPLocationAMap::getSupportCoorType(const nlohmann::json& coorType) {
  if (coorType.is_null()) return "gcj02";
  if (coorType.is_string() && lowercaseString(coorType.get<std::string>()) == "gcj02") return "gcj02";
  return std::nullopt;
}

void ZPLocationAMap::startLocation(bool highAccuracy) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!locationManager_) return;
  locationManager_->setLocatingWithReGeocode(reGeocode());
  // Set only after the manager was found, so stopLocation can rely on this flag and use the
  // manager without a null check.
  started_ = true;
  highAccuracy_ = highAccuracy;
  if (highAccuracy) {
    locationManager_->setDesiredAccuracy(kCLLocationAccuracyBest);
  } else {
    locationManager_->setDistanceFilter(10);
    locationManager_->setDesiredAccuracy(kCLLocationAccuracyHundredMeters);
  }
  if (Device::current().systemMajorVersion() >= 14) locationManager_->setLocationAccuracyMode(2);
  locationManager_->setPausesLocationUpdatesAutomatically(false);
  if (allowsBackgroundLocationUpdates()) locationManager_->setAllowsBackgroundLocationUpdates(true);
  // A watch receives its locations through the delegate methods below. A one-shot goes on to the
  // request, whose block receives the result.
  if (watchLocation()) return locationManager_->startUpdatingLocation();
  // The block holds a weak reference, so a pending request does not keep the provider alive. A
  // result without a location is treated as a failure, even when no error came with it.
  const bool asked = locationManager_->requestLocationWithReGeocode(
      reGeocode(), [weak = weakAs<ZPLocationAMap>()](const std::shared_ptr<CLLocation>& location,
                                                     const std::optional<MapServiceReGeocode>& reGeocode,
                                                     const std::optional<NSError>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error || !location) return self->reportFailure();
        self->reportLocation(location, reGeocode);
      });
  // If the single request is not accepted, continuous updates start instead and the result arrives
  // through the delegate methods.
  if (!asked) locationManager_->startUpdatingLocation();
}

void ZPLocationAMap::stopLocation() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!started_ || !CLLocationManager::locationServicesEnabled()) return;
  locationManager_->stopUpdatingLocation();
  started_ = false;
  highAccuracy_ = false;
}

// The location argument is not used: the service attaches addresses to locations it delivers, so
// this only switches that on for those that follow.
void ZPLocationAMap::reverseGeocodeLocation(const std::shared_ptr<CLLocation>&) {
  VEXO_DCHECK_MAIN_THREAD();
  if (locationManager_) locationManager_->setLocatingWithReGeocode(true);
}

std::optional<Done> ZPLocationAMap::mapLocationManager(MapServiceLocationManager&, const std::shared_ptr<CLLocation>& location,
                                                       const std::optional<MapServiceReGeocode>& reGeocode) {
  VEXO_DCHECK_MAIN_THREAD();
  reportLocation(location, reGeocode);
  return done;
}

std::optional<Done> ZPLocationAMap::mapLocationManager(MapServiceLocationManager&, const NSError&) {
  VEXO_DCHECK_MAIN_THREAD();
  started_ = false;
  reportFailure();
  return done;
}

std::optional<Done> ZPLocationAMap::mapLocationManagerRequiresAuthorization(MapServiceLocationManager&,
                                                                            CLLocationManager& platformManager) {
  VEXO_DCHECK_MAIN_THREAD();
  // Asks for the always level, not just use while the app is open.
  platformManager.requestAlwaysAuthorization();
  return done;
}

void ZPLocationAMap::reportLocation(const std::shared_ptr<CLLocation>& location,
                                    const std::optional<MapServiceReGeocode>& reGeocode) {
  auto self = selfAs<ZPLocationAMap>();  // the delegate may drop us
  std::shared_ptr<ZPLocationAddress> address;
  // Without a geocode result the address stays null, and the delegate still gets the location.
  if (reGeocode) address = ZPAMapAddress::addressWithGeoCodeResult(*reGeocode);
  if (auto delegate = this->delegate().lock()) delegate->amapLocationServer(*this, {location}, address);
}

// The map service's failures all read the same to the page (not localised).
void ZPLocationAMap::reportFailure() {
  // Keeps the provider alive through the delegate call, as in reportLocation. The original error
  // is dropped; domain code 2 with this text reaches the page as code -1502.
  auto self = selfAs<ZPLocationAMap>();
  if (auto delegate = this->delegate().lock())
    delegate->locationServer(*this, NSError::make(ZPLocationErrorDomain, 2, "不能获取到位置"));
}
