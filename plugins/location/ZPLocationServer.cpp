/*
 * Supplies the provider defaults that ask the platform directly, and the first-in, first-out queue
 * of pending locations. Locations join at the back and leave from the front.
 */
#include "plugins/location/ZPLocationServer.h"

#include <nlohmann/json.hpp>

#include "platform/location/CLLocationManager.h"

bool ZPLocationServer::isLocationServicesEnabled() { return CLLocationManager::locationServicesEnabled(); }

// The base accepts no coordinate type, not even its own default; a provider must override this to
// accept one.
std::optional<std::string> ZPLocationServer::getSupportCoorType(const nlohmann::json&) { return std::nullopt; }

std::optional<int64_t> ZPLocationServer::authorizedStatus() { return CLLocationManager::authorizationStatus(); }

void ZPLocationServer::addLocations(const std::vector<std::shared_ptr<CLLocation>>& locations) {
  pending_.insert(pending_.end(), locations.begin(), locations.end());
}

// Only looks at the oldest location; the caller takes it off with removeFirstLocation.
std::shared_ptr<CLLocation> ZPLocationServer::getFirstLocation() const {
  return pending_.empty() ? nullptr : pending_.front();
}

void ZPLocationServer::removeFirstLocation() {
  if (!pending_.empty()) pending_.pop_front();
}

void ZPLocationServer::removeAllLocation() { pending_.clear(); }
