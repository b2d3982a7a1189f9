/*
 * Takes the page's position requests from the call to the start of a provider, and answers
 * questions about the permission state. A request goes through acceptRequest and checkPermission,
 * which runs its start at once or holds it until the user has answered, to startRequest, which
 * picks a provider, records the request in requests_ and starts the provider. Updates and failures
 * then come back through the delegate methods, which answer the recorded requests. Providers are
 * kept in providers_ and shared by requests, so one is stopped only when no request needs it.
 */
#include "plugins/location/ZPGeolocation.h"

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/location/CLLocationManager.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPLocationReqest.h"
#include "plugins/location/ZPLocationServer.h"
#include "plugins/location/ZPLocationServerManager.h"

namespace {
constexpr int64_t kServicesOff = -1505, kNoCoordsType = -1504, kNoProvider = -1503;
// Also the index of its text in errorMsgWithCode, where 1 gives "Permission verification failed".
constexpr int64_t kPermissionDenied = 1;

// Absent, null, not a text, or the empty text.
bool isBlank(const nlohmann::json& value) { return !value.is_string() || value.get<std::string>().empty(); }

// The providers to try for a coordinate type when the page names none (case counts).
const std::vector<std::string>* priorityList(const std::string& coordsType) {
  // Each list is tried from the front, so "gcj02" reaches "system" only when neither "amap" nor
  // "baidu" can be used. An unlisted type, such as "WGS84" in capitals, gives null and ends as an
  // unsupported provider.
  static const std::map<std::string, std::vector<std::string>> lists = {
      {"wgs84", {"system", "amap", "baidu"}},
      {"gcj02", {"amap", "baidu", "system"}},
      {"bd09ll", {"baidu", "amap", "system"}},
  };
  auto it = lists.find(coordsType);
  return it == lists.end() ? nullptr : &it->second;
}
}  // namespace

ZPGeolocation::ZPGeolocation()
    : allowsBackgroundLocationUpdates_(ZPLocationServerManager::appAllowsBackgroundLocationUpdates()),
      locationDescription_(ZPLocationServerManager::appLocationDescription()) {}

// Each delegate is cleared before its provider is stopped, so nothing reported while stopping
// comes back to an object being destroyed.
ZPGeolocation::~ZPGeolocation() {
  for (auto& [name, provider] : providers_) {
    provider->setDelegate({});
    provider->stopLocation();
  }
  if (locationManager_) locationManager_->setDelegate({});
}

// ---- actions ------------------------------------------------------------------------------

void ZPGeolocation::getCurrentPosition(const ZPMethod& command) { acceptRequest(command, false); }
void ZPGeolocation::watchPosition(const ZPMethod& command) { acceptRequest(command, true); }

// Finds the watch by the id the page gave to watchPosition; an unknown id does nothing. The
// request must be removed before stopWhenIdle, which looks at the requests left and keeps the
// provider running for others.
void ZPGeolocation::clearWatch(const ZPMethod& command) {
  auto request = requests_.getRequestByWathId(ZPPluginParamHelper::callbackIdValue(command.getArgumentAtIndex(0)));
  if (!request) return;
  requests_.removeLocationRequest(request);
  auto provider = providers_.find(request->providerType);
  if (provider != providers_.end()) stopWhenIdle(*provider->second);
}

// Every error before the start goes to the callback id of the call it belongs to.
void ZPGeolocation::acceptRequest(const ZPMethod& command, bool watch) {
  const std::string callbackId = command.callbackId();
  if (callbackId.empty()) return;  // nobody to answer
  // Holds only the latest call's id. The local copy is what travels with the request, since
  // another call may replace this one while the user is being asked.
  callbackId_ = callbackId;
  if (!CLLocationManager::locationServicesEnabled())
    return toErrorCallback(callbackId, kServicesOff, "Location Services No Enabled");
  // The continuation may sit in this object's own waiting list, so a strong pointer would keep the
  // object alive in a cycle. The command is copied because the call is over by the time the user
  // answers.
  checkPermission(callbackId, [weak = weakAs<ZPGeolocation>(), command, watch, callbackId] {
    if (auto self = weak.lock()) self->startRequest(command, watch, callbackId);
  });
}

// Requests made while the user is still asked wait in order, each with its own callback id.
void ZPGeolocation::checkPermission(const std::string& callbackId, std::function<void()> continuation) {
  switch (CLLocationManager::authorizationStatus()) {
    case kCLAuthorizationStatusNotDetermined:
      // Queued before the user is asked, so that an answer arriving at once finds it.
      requestLocationBlocks_.push_back({callbackId, std::move(continuation)});
      // One manager serves all waiting requests, and its delegate is set before the question goes
      // out.
      if (!locationManager_) {
        locationManager_ = std::make_shared<CLLocationManager>();
        locationManager_->setDelegate(weakAs<ZPGeolocation>());
      }
      if (locationDescription_ == 1) locationManager_->requestAlwaysAuthorization();
      else locationManager_->requestWhenInUseAuthorization();
      return;
    case kCLAuthorizationStatusDenied:
      return toErrorCallback(callbackId, kPermissionDenied, errorMsgWithCode(kPermissionDenied));
    default:
      continuation();
  }
}

// The platform reports the answer in an older form, with the status, and a newer one without it.
// Both lead to permissionAnswered, and if both arrive the second is dropped, because the manager
// has been released by then.
std::optional<Done> ZPGeolocation::locationManager(CLLocationManager& manager, int64_t status) {
  permissionAnswered(manager, status);
  return done;
}

std::optional<Done> ZPGeolocation::locationManagerDidChangeAuthorization(CLLocationManager& manager) {
  permissionAnswered(manager, CLLocationManager::authorizationStatus());
  return done;
}

// Ignores other managers and reports that come while the user hasn't decided, as the platform also
// reports the current state to a new manager.
void ZPGeolocation::permissionAnswered(CLLocationManager& manager, int64_t status) {
  if (&manager != locationManager_.get() || status == kCLAuthorizationStatusNotDetermined) return;
  // Keeps this object alive until the loop ends, even if an answer leads to its release.
  auto self = selfAs<ZPGeolocation>();
  // The list is emptied and the manager released before anything runs, so a request made from a
  // continuation gets a list and manager of its own and doesn't change the one being walked.
  auto waiting = std::exchange(requestLocationBlocks_, {});
  locationManager_->setDelegate({});
  locationManager_.reset();
  for (auto& w : waiting) {
    if (status == kCLAuthorizationStatusDenied) toErrorCallback(w.callbackId, kPermissionDenied, errorMsgWithCode(kPermissionDenied));
    else w.continuation();
  }
}

// Provider choice, coordinate type and start.
void ZPGeolocation::startRequest(const ZPMethod& command, bool watch, const std::string& callbackId) {
  const auto& coordsType = command.getArgumentAtIndex(3);
  const auto& providerName = command.getArgumentAtIndex(4);
  // A watch has its id in slot 1, which moves the accuracy flag to slot 2. Slots 3 to 5 are the
  // same for both calls.
  const bool highAccuracy = ZPPluginParamHelper::getBoolValue(command.getArgumentAtIndex(watch ? 2 : 1), false);
  const bool geocode = ZPPluginParamHelper::getBoolValue(command.getArgumentAtIndex(5), true);
  const std::string watchId = watch ? ZPPluginParamHelper::callbackIdValue(command.getArgumentAtIndex(1)) : "";

  std::shared_ptr<ZPLocationServer> provider;
  nlohmann::json askedType = coordsType;
  // A provider named by the page is the only one tried: if it can't be used, the request fails
  // without falling back to another.
  if (!isBlank(providerName)) {
    provider = getLocationServerPorvider(providerName);
  } else if (!isBlank(coordsType)) {
    if (const auto* list = priorityList(coordsType.get<std::string>()))
      for (const auto& name : *list)
        if ((provider = getLocationServerPorvider(name))) break;
  } else {
    // With neither a provider nor a type given, the device provider is asked for "wgs84".
    provider = getLocationServerPorvider("system");
    askedType = "wgs84";
  }
  if (!provider) return toErrorCallback(callbackId, kNoProvider, "Not Support Provider");
  // The provider has the last word on the type, also when the page named a provider but no type.
  auto coordType = provider->getSupportCoorType(askedType);
  if (!coordType) return toErrorCallback(callbackId, kNoCoordsType, "Not Support CoordsType");
  if (!provider->isLocationServicesEnabled()) return toErrorCallback(callbackId, kServicesOff, "Location Services No Enabled");

  auto request = std::make_shared<ZPLocationReqest>();
  request->providerType = provider->providerName();
  // Follows the id and not the call: a watch without an id is answered once and removed, since
  // clearWatch could not find it.
  request->isWatchReq = !watchId.empty();
  if (!watchId.empty()) request->watchId = watchId;
  request->coordType = *coordType;
  request->JSResponseId = callbackId;
  request->isGeocode = geocode;
  // Recorded before the provider starts, so that a position delivered at once finds its request.
  requests_.addLocationRequest(request);

  provider->setReGeocode(geocode);
  provider->setDelegate(weakAs<ZPGeolocation>());
  provider->setLocationDescription(locationDescription_);
  provider->setAllowsBackgroundLocationUpdates(allowsBackgroundLocationUpdates_);
  provider->setWatchLocation(!watchId.empty());
  provider->startLocation(highAccuracy);
}

// ---- class and instance operations -----------------------------------------------------------

bool ZPGeolocation::locationServicesEnabled() { return CLLocationManager::locationServicesEnabled(); }

// Restricted counts as denied here, as the page can't use location in either case.
std::string ZPGeolocation::locationAuthorized() {
  switch (CLLocationManager::authorizationStatus()) {
    case kCLAuthorizationStatusRestricted:
    case kCLAuthorizationStatusDenied: return g_qlr_string_denied;
    case kCLAuthorizationStatusAuthorizedAlways:
    case kCLAuthorizationStatusAuthorizedWhenInUse: return g_qlr_string_authorized;
    default: return g_qlr_string_notDetermined;
  }
}

bool ZPGeolocation::locationReducedAccuracy() {
  // Reduced accuracy exists from system version 14; before that the answer is false without
  // asking.
  if (Device::current().systemMajorVersion() < 14) return false;
  return std::make_shared<CLLocationManager>()->accuracyAuthorization() == CLAccuracyAuthorizationReducedAccuracy;
}

int64_t ZPGeolocation::authorizeStatus() {
  switch (CLLocationManager::authorizationStatus()) {
    case kCLAuthorizationStatusNotDetermined: return 0;
    case kCLAuthorizationStatusRestricted:
    case kCLAuthorizationStatusDenied: return 1;
    default: return 3;
  }
}

// True means that the user has settled the question, not that location may be used: denied gives
// true, while restricted and not determined give false.
bool ZPGeolocation::authorizeSystemStatus() {
  const int64_t status = CLLocationManager::authorizationStatus();
  return status == kCLAuthorizationStatusDenied || status == kCLAuthorizationStatusAuthorizedAlways ||
         status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

std::shared_ptr<ZPLocationServer> ZPGeolocation::getLocationServerPorvider(const nlohmann::json& name) {
  if (!name.is_null() && !name.is_string()) return nullptr;
  // Names are lower-cased, so "AMap" and "amap" share one provider.
  const std::string key = name.is_null() ? "system" : lowercaseString(name.get<std::string>());
  if (auto made = providers_.find(key); made != providers_.end()) return made->second;
  auto provider = ZPLocationServerManager::getLocationServerPorvider(key);
  // A failed lookup isn't remembered, so a later call tries again.
  if (!provider || !provider->isLocationServiceValid()) return nullptr;
  providers_[key] = provider;
  return provider;
}

// Falls back to "system" for a name that can't be used or isn't a text; the result is still null
// if that one can't be used either.
std::shared_ptr<ZPLocationServer> ZPGeolocation::getPriorityLocationServerPorvider(const nlohmann::json& name) {
  auto provider = getLocationServerPorvider(name);
  return provider ? provider : getLocationServerPorvider("system");
}

// The name must match the table exactly, unlike in getLocationServerPorvider, where case doesn't
// count.
std::string ZPGeolocation::providerForname(const nlohmann::json& name) {
  if (!name.is_string()) return "";
  const auto& table = ZPLocationServerManager::providerTable();
  auto entry = table.find(name.get<std::string>());
  if (entry == table.end() || !ClassTable::shared().contains(entry->second)) return "";
  return entry->first;
}

std::string ZPGeolocation::errorMsgWithCode(int64_t code) {
  static const char* const texts[] = {"Location service is not turned on", "Permission verification failed",
                                      "Unable to get location", "Unsupported provider", "Unsupported coordsType"};
  // Codes 0 to 4 index the table; others, such as -1505, go to the base class.
  if (code >= 0 && code <= 4) return VNLocalizable::devLocalizedStringForKey(texts[code]);
  return ZPPlugin::errorMsgWithCode(code);
}
