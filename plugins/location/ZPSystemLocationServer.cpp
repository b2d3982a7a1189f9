/*
 * Turns the platform manager's callbacks into reports to this server's delegate. init makes the
 * manager and has to come first, since startLocation does nothing without it. A start checks
 * permission, sets the manager up and begins updates; positions and failures then arrive through
 * the locationManager overloads. Reverse geocoding runs apart from that and needs no start. The
 * delegate is looked up afresh for each report, and a report is dropped when it is gone.
 */
#include "plugins/location/ZPSystemLocationServer.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLLocationManager.h"
#include "platform/ui/UIDevice.h"
#include "plugins/location/ZPLocationServerDelegete.h"
#include "plugins/location/ZPSystemLocationAddress.h"

namespace {
// An error whose description may be empty (the platform keeps an empty description).
NSError locationError(int64_t code, const std::string& description) {
  return NSError{ZPLocationErrorDomain, code, {{"NSLocalizedDescription", description}}};
}
}  // namespace

void ZPSystemLocationServer::init() {
  locationManager_ = std::make_shared<CLLocationManager>();
  // The server owns the manager, so the link back is weak and the two do not keep each other
  // alive.
  locationManager_->setDelegate(weakAs<ZPSystemLocationServer>());
}

ZPSystemLocationServer::~ZPSystemLocationServer() {
  // init may never have run. Otherwise updates stop and the delegate is cleared, so the manager
  // cannot call into a dead server.
  if (!locationManager_) return;
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate({});
}

// Not determined counts: the platform asks the user once updates start.
bool ZPSystemLocationServer::authorized() {
  auto status = authorizedStatus();
  // A status that is not there at all also passes, leaving the platform to decide.
  return !status || *status == kCLAuthorizationStatusNotDetermined || *status == kCLAuthorizationStatusAuthorizedAlways ||
         *status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

std::optional<std::string> ZPSystemLocationServer::getSupportCoorType(const nlohmann::json& coorType) {
  if (coorType.is_null()) return "wgs84";
  // Case is ignored in the test but kept in the answer: "WGS84" returns "WGS84". Any other type
  // gives no value, meaning unsupported.
  if (coorType.is_string() && lowercaseString(coorType.get<std::string>()) == "wgs84") return coorType.get<std::string>();
  return std::nullopt;
}

void ZPSystemLocationServer::startLocation(bool highAccuracy) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!locationManager_) return;
  if (!authorized()) {
    const auto status = authorizedStatus().value_or(kCLAuthorizationStatusNotDetermined);
    // Refusals carry code 1. A status that is neither restricted nor denied is still reported,
    // with an empty description.
    return report(locationError(
        1, status == kCLAuthorizationStatusRestricted ? "Application's use of location services is restricted."
           : status == kCLAuthorizationStatusDenied   ? "User has explicitly denied authorization for this application"
                                                      : ""));
  }
  // Ends a run already in progress, so a second start can change the accuracy.
  locationManager_->stopUpdatingLocation();
  locationManager_->setPausesLocationUpdatesAutomatically(false);
  // atof stops at a second dot: "9.3.1" reads as 9.3 and passes, "9.0" does not. On iOS, turning
  // this on without the declared background mode raises an exception.
  if (std::atof(UIDevice::currentDevice().systemVersion().c_str()) > 9 && allowsBackgroundLocationUpdates())
    locationManager_->setAllowsBackgroundLocationUpdates(true);
  started_ = true;
  highAccuracy_ = highAccuracy;
  // High accuracy reports every movement; otherwise an update needs 10 metres of movement and aims
  // for hundred-metre accuracy.
  locationManager_->setDistanceFilter(highAccuracy ? kCLDistanceFilterNone : 10);
  locationManager_->setDesiredAccuracy(highAccuracy ? kCLLocationAccuracyBest : kCLLocationAccuracyHundredMeters);
  locationManager_->startUpdatingLocation();
}

void ZPSystemLocationServer::stopLocation() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!started_ || !CLLocationManager::locationServicesEnabled()) return;
  locationManager_->stopUpdatingLocation();
  started_ = false;
  highAccuracy_ = false;
}

void ZPSystemLocationServer::reverseGeocodeLocation(const std::shared_ptr<CLLocation>& location) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!location) return;
  auto geocoder = std::make_shared<CLGeocoder>();
  geocoder->reverseGeocodeLocation(
      *location, [weak = weakAs<ZPSystemLocationServer>()](const std::vector<CLPlacemark>& placemarks,
                                                           const std::optional<NSError>& error) {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<ZPLocationAddress> address;
        // The first placemark wins. With an error or an empty list the address stays null, so the
        // delegate must cope with null, even without an error.
        if (!error && !placemarks.empty()) address = ZPSystemLocationAddress::addressWithCLPlacemark(placemarks.front());
        if (auto delegate = self->delegate().lock()) delegate->locationServer(*self, address, error);
      });
}

std::optional<Done> ZPSystemLocationServer::locationManager(CLLocationManager& manager, int64_t status) {
  VEXO_DCHECK_MAIN_THREAD();
  // Permission is requested only while the user has not chosen; a description value of 1 asks for
  // permanent use, others for use while the app is open.
  if (status != kCLAuthorizationStatusNotDetermined) return done;
  if (locationDescription() == 1) manager.requestAlwaysAuthorization();
  else manager.requestWhenInUseAuthorization();
  return done;
}

std::optional<Done> ZPSystemLocationServer::locationManager(CLLocationManager&,
                                                            const std::vector<std::shared_ptr<CLLocation>>& locations) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<ZPSystemLocationServer>();  // the delegate may drop us
  if (auto delegate = this->delegate().lock()) delegate->locationServer(*this, locations, std::shared_ptr<ZPLocationAddress>());
  return done;
}

std::optional<Done> ZPSystemLocationServer::locationManager(CLLocationManager& manager, const NSError&) {
  VEXO_DCHECK_MAIN_THREAD();
  manager.stopUpdatingLocation();
  // Cleared so that a later stopLocation has nothing to do; getting positions again takes a new
  // startLocation.
  started_ = false;
  report(locationError(2, VNLocalizable::devLocalizedStringForKey("Unable to get location")));
  return done;
}

void ZPSystemLocationServer::report(const NSError& error) {
  // Keeps the server alive through the call, as the delegate may release its last owner.
  auto self = selfAs<ZPSystemLocationServer>();
  if (auto delegate = this->delegate().lock()) delegate->locationServer(*this, error);
}
