// The geolocation feature's answers: positions from the providers, reverse geocoding one
// location at a time per provider, failures, and the last position kept for the runtime.
#include <algorithm>

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/location/CLLocation.h"
#include "plugins/location/ZPGeolocation.h"
#include "plugins/location/ZPLocationAddress.h"
#include "plugins/location/ZPLocationReqest.h"
#include "plugins/location/ZPLocationServer.h"

namespace {
constexpr int64_t kProviderFailed = -1502, kAddressFailed = -1501;
}  // namespace

void ZPGeolocation::answer(const ZPLocationReqest& request, const CLLocation& location,
                           const std::shared_ptr<ZPLocationAddress>& address, bool addressFailed) {
  const double timestamp = Clock::timeIntervalSince1970() * 1000;  // the time of answering
  nlohmann::ordered_json position;
  position[g_qlr_string_timestamp] = timestamp;
  if (location.speed() != -1) position[g_qlr_string_velocity] = location.speed();
  if (location.verticalAccuracy() != -1) position[g_qlr_string_altitudeAccuracy] = location.verticalAccuracy();
  position[g_qlr_string_accuracy] = location.horizontalAccuracy();
  if (location.course() != -1) position[g_qlr_string_heading] = location.course();
  position[g_qlr_string_altitude] = location.altitude();
  position["coordsType"] = request.coordType;
  position[g_qlr_string_latitude] = location.coordinate().latitude;
  position[g_qlr_string_longitude] = location.coordinate().longitude;
  if (address) {
    const auto parts = address->toJSObject(false);
    for (const auto& [key, value] : parts.items()) position[key] = value;
  }

  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, position);
  result.setKeepCallback(request.isWatchReq);
  const std::string text = result.toJSONString();
  // A watch keeps its callback also when an address fails, or the page would drop the watch.
  if (addressFailed)
    toErrorCallback(request.JSResponseId, kAddressFailed,
                    VNLocalizable::devLocalizedStringForKey("Coordinate address resolution failed"), text,
                    request.isWatchReq);
  else
    toCallback(request.JSResponseId, text);
  storeLastPosition(request, location, timestamp, text);
}

void ZPGeolocation::storeLastPosition(const ZPLocationReqest& request, const CLLocation& location, double timestamp,
                                      const std::string& resultJSON) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setObject("VNADPosition", {{"type", request.coordType},
                                      {"lon", location.coordinate().longitude},
                                      {"lat", location.coordinate().latitude},
                                      {"accuracy", std::max(location.verticalAccuracy(), location.horizontalAccuracy())},
                                      {"ts", timestamp}});
  defaults.setObject("QLRVexoLastPosInfomation", resultJSON);
  defaults.synchronize();
}

void ZPGeolocation::stopWhenIdle(ZPLocationServer& server) {
  if (!requests_.isReqEmpty(server.providerName())) return;
  server.removeAllLocation();
  server.stopLocation();
}

// The device provider: requests without addresses are answered now; the others wait for the
// reverse geocoding of every location of the update.
std::optional<Done> ZPGeolocation::locationServer(ZPLocationServer& server, const Locations& locations,
                                                  const std::shared_ptr<ZPLocationAddress>& address) {
  if (locations.empty() || !locations.front()) return done;
  auto self = selfAs<ZPGeolocation>();
  bool needAddress = false;
  for (const auto& request : requests_.getLocationReq(server.providerName()).value_or(ZPLocationReqestSet::Requests{})) {
    if (!request->isGeocode || address) {
      answer(*request, *locations.front(), address, false);
      if (!request->isWatchReq) {
        requests_.removeLocationRequest(request);
        stopWhenIdle(server);
      }
    } else {
      needAddress = true;
    }
  }
  if (needAddress) {
    server.addLocations(locations);
    reverseGeocodeNext(server);
  }
  return done;
}

void ZPGeolocation::reverseGeocodeNext(ZPLocationServer& server) {
  if (server.isReversing()) return;
  auto first = server.getFirstLocation();
  if (!first) return;
  server.setIsReversing(true);
  geocoding_[server.providerName()] = first;
  server.reverseGeocodeLocation(first);
}

// Every open request hears the queue's first location with its address (watches without an
// address too). A result for a location that is no longer first (the queue was cleared while
// it was under way) is dropped.
std::optional<Done> ZPGeolocation::locationServer(ZPLocationServer& server,
                                                  const std::shared_ptr<ZPLocationAddress>& address,
                                                  const std::optional<NSError>& error) {
  auto self = selfAs<ZPGeolocation>();
  auto underWay = std::exchange(geocoding_[server.providerName()], nullptr);
  auto first = server.getFirstLocation();
  if (first && first == underWay) {
    for (const auto& request :
         requests_.getLocationReq(server.providerName()).value_or(ZPLocationReqestSet::Requests{})) {
      answer(*request, *first, error ? nullptr : address, error.has_value());
      if (!request->isWatchReq) requests_.removeLocationRequest(request);
    }
    server.removeFirstLocation();
  }
  server.setIsReversing(false);
  if (requests_.isReqEmpty(server.providerName())) stopWhenIdle(server);
  else reverseGeocodeNext(server);
  return done;
}

// The map service's provider: the address comes with the update.
std::optional<Done> ZPGeolocation::amapLocationServer(ZPLocationServer& server, const Locations& locations,
                                                      const std::shared_ptr<ZPLocationAddress>& address) {
  if (locations.empty() || !locations.front()) return done;
  auto self = selfAs<ZPGeolocation>();
  for (const auto& request : requests_.getLocationReq(server.providerName()).value_or(ZPLocationReqestSet::Requests{})) {
    answer(*request, *locations.front(), address, false);
    if (!request->isWatchReq) requests_.removeLocationRequest(request);
  }
  stopWhenIdle(server);
  return done;
}

// A failing provider ends all its requests; it has stopped itself.
std::optional<Done> ZPGeolocation::locationServer(ZPLocationServer& server, const NSError& error) {
  auto self = selfAs<ZPGeolocation>();
  for (const auto& request : requests_.getLocationReq(server.providerName()).value_or(ZPLocationReqestSet::Requests{})) {
    toErrorCallback(request->JSResponseId, kProviderFailed, error.localizedDescription());
    requests_.removeLocationRequest(request);
  }
  return done;
}
