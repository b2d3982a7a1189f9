/*
 * Turns events of the shared device into calls on a delegate. The constructor registers a
 * listener; its events pass through receive, fail or tellAuthorization, which queue the delegate
 * call with later. Conditions are tested when an event arrives, and for locations and headings
 * again when the queued call runs, because the manager may have been stopped in between. updating_
 * records what the app asked for, not whether it has permission, so a start made before the user's
 * answer takes effect when the answer comes.
 */
#include "platform/location/CLLocationManager.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceLocation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/location/CLHeading.h"
#include "platform/location/CLLocationManagerDelegate.h"

namespace {
std::shared_ptr<CLLocation> locationOf(const LocationFix& f) {
  return std::make_shared<CLLocation>(CLLocationCoordinate2D{f.latitude, f.longitude}, f.altitude,
                                      f.horizontalAccuracy, f.verticalAccuracy, f.course, f.speed, f.timestamp);
}
}  // namespace

template <class Call>
void CLLocationManager::later(Call call) {
  // Both pointers are weak and locked only when the turn runs, so a queued call keeps neither
  // object alive and goes to the delegate set at that moment, not the one set when it was queued.
  DispatchQueue::main()->async([weak = weakAs<CLLocationManager>(), call = std::move(call)] {
    auto self = weak.lock();
    auto delegate = self ? self->delegate_.lock() : nullptr;
    if (delegate) call(*self, *delegate);
  });
}

// The device calls back on the main thread and the manager removes itself before it goes,
// so the listener may hold the plain pointer.
CLLocationManager::CLLocationManager() {
  DeviceLocation::Listener listener;
  listener.authorizationChanged = [this] { tellAuthorization(); };
  listener.fixes = [this](const std::vector<LocationFix>& fixes) { receive(fixes); };
  listener.failed = [this](int64_t code) {
    if (updating_) fail(NSError::make(kCLErrorDomain, code));
  };
  listener.heading = [this](const CompassReading& r) {
    if (!updatingHeading_) return;
    CLHeading heading{r.magneticHeading, r.trueHeading, r.headingAccuracy, r.timestamp};
    later([heading](CLLocationManager& m, CLLocationManagerDelegate& d) {
      if (m.updatingHeading_) d.locationManager(m, heading);
    });
  };
  listenerToken_ = DeviceLocation::current().addListener(std::move(listener));
}

CLLocationManager::~CLLocationManager() { DeviceLocation::current().removeListener(listenerToken_); }

bool CLLocationManager::locationServicesEnabled() { return DeviceLocation::current().servicesEnabled(); }

int64_t CLLocationManager::authorizationStatus() {
  const auto& device = DeviceLocation::current();
  // The cast relies on the device's permission values having the same numbers as the
  // kCLAuthorizationStatus constants.
  return device.servicesEnabled() ? static_cast<int64_t>(device.permission()) : kCLAuthorizationStatusDenied;
}

bool CLLocationManager::authorized() {
  const int64_t status = authorizationStatus();
  return status == kCLAuthorizationStatusAuthorizedAlways || status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

int64_t CLLocationManager::accuracyAuthorization() const {
  return DeviceLocation::current().reducedAccuracy() ? CLAccuracyAuthorizationReducedAccuracy
                                                     : CLAccuracyAuthorizationFullAccuracy;
}

void CLLocationManager::setDelegate(std::weak_ptr<CLLocationManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
  // An empty or expired delegate does not use up the first notice; it waits for a live one. The
  // flag is never cleared, so later delegates hear only of changes.
  if (toldFirstDelegate_ || delegate_.expired()) return;
  toldFirstDelegate_ = true;
  tellAuthorization();
}

void CLLocationManager::requestWhenInUseAuthorization() { DeviceLocation::current().requestAuthorization(false); }
void CLLocationManager::requestAlwaysAuthorization() { DeviceLocation::current().requestAuthorization(true); }

void CLLocationManager::startUpdatingLocation() {
  updating_ = true;
  // Without this, a restart at the same spot would be held back by the distance filter.
  lastDelivered_.reset();
  const int64_t status = authorizationStatus();
  if (status == kCLAuthorizationStatusNotDetermined) return;  // waits for the user's answer
  if (!authorized()) return fail(NSError::make(kCLErrorDomain, kCLErrorDenied));
  if (const auto& fix = DeviceLocation::current().currentFix()) receive({*fix});
}

void CLLocationManager::stopUpdatingLocation() {
  updating_ = false;
  lastDelivered_.reset();
}

void CLLocationManager::startUpdatingHeading() {
  updatingHeading_ = true;
  if (const auto& heading = DeviceLocation::current().currentHeading()) {
    CLHeading h{heading->magneticHeading, heading->trueHeading, heading->headingAccuracy, heading->timestamp};
    later([h](CLLocationManager& m, CLLocationManagerDelegate& d) {
      if (m.updatingHeading_) d.locationManager(m, h);
    });
  }
}

void CLLocationManager::stopUpdatingHeading() { updatingHeading_ = false; }

void CLLocationManager::receive(const std::vector<LocationFix>& fixes) {
  if (!updating_ || !authorized()) return;
  std::vector<std::shared_ptr<CLLocation>> locations;
  for (const auto& fix : fixes) {
    const CLLocationCoordinate2D at{fix.latitude, fix.longitude};
    // The first location after a start has nothing to be measured from and passes, and a filter of
    // zero or less passes everything. Distance counts from the last location kept, not the last
    // received: with a filter of 10, fixes 5.6, 22 and 28 m north of it keep only the second, as
    // the third is 5.6 m from that.
    if (lastDelivered_ && distanceFilter_ > 0 && CLLocationDistanceBetween(*lastDelivered_, at) < distanceFilter_)
      continue;
    lastDelivered_ = at;
    locations.push_back(locationOf(fix));
  }
  if (!locations.empty()) deliver(std::move(locations));
}

void CLLocationManager::deliver(std::vector<std::shared_ptr<CLLocation>> locations) {
  later([locations = std::move(locations)](CLLocationManager& m, CLLocationManagerDelegate& d) {
    if (!m.updating_) return;
    // Set before the call, so a delegate that reads location() sees the newest of this batch.
    // receive passes no empty list, which back() depends on.
    m.location_ = locations.back();
    d.locationManager(m, locations);
  });
}

void CLLocationManager::fail(NSError error) {
  later([error = std::move(error)](CLLocationManager& m, CLLocationManagerDelegate& d) { d.locationManager(m, error); });
}

// Systems 14 and later send the newer operation to delegates that have it.
void CLLocationManager::tellAuthorization() {
  // The status is read when the turn runs, so the delegate hears the current one. It is queued
  // ahead of any failure or location below, and so arrives first.
  later([](CLLocationManager& m, CLLocationManagerDelegate& d) {
    if (Device::current().systemMajorVersion() >= 14 && d.locationManagerDidChangeAuthorization(m)) return;
    d.locationManager(m, authorizationStatus());
  });
  if (!updating_) return;
  if (!authorized()) {
    // updating_ stays set after the failure, so receive lets fixes through again once permission
    // returns.
    if (authorizationStatus() != kCLAuthorizationStatusNotDetermined) fail(NSError::make(kCLErrorDomain, kCLErrorDenied));
    return;
  }
  // A manager that was waiting for permission starts delivering once it has it.
  if (!lastDelivered_)
    if (const auto& fix = DeviceLocation::current().currentFix()) receive({*fix});
}
