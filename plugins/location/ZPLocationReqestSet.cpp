/*
 * Files open requests under their provider's name and finds them again by provider or by watch id.
 * The requests are shared pointers, so callers see the same records that are stored here.
 */
#include "plugins/location/ZPLocationReqestSet.h"

#include <algorithm>

#include "platform/foundation/NSStringCase.h"
#include "plugins/location/ZPLocationReqest.h"

void ZPLocationReqestSet::addLocationRequest(const std::shared_ptr<ZPLocationReqest>& request) {
  if (!request || request->providerType.empty()) return;
  requests_[request->providerType].push_back(request);
}

void ZPLocationReqestSet::removeLocationRequest(const std::shared_ptr<ZPLocationReqest>& request) {
  if (!request) return;
  auto it = requests_.find(request->providerType);
  // Matches by pointer, so an equal copy removes nothing. The provider's entry stays even when its
  // list becomes empty; getLocationReq then returns an empty list, not std::nullopt.
  if (it != requests_.end()) std::erase(it->second, request);
}

std::shared_ptr<ZPLocationReqest> ZPLocationReqestSet::getRequestByWathId(const std::string& watchId) const {
  const std::string wanted = lowercaseString(watchId);
  // Searches providers in name order, then requests in arrival order; the first match wins.
  for (const auto& [provider, list] : requests_)
    for (const auto& request : list)
      if (request->watchId && lowercaseString(*request->watchId) == wanted) return request;
  return nullptr;
}

std::optional<ZPLocationReqestSet::Requests> ZPLocationReqestSet::getLocationReq(const std::string& providerName) const {
  auto it = requests_.find(providerName);
  if (it == requests_.end()) return std::nullopt;
  return it->second;
}

bool ZPLocationReqestSet::isReqEmpty(const std::string& providerName) const {
  auto it = requests_.find(providerName);
  return it == requests_.end() || it->second.empty();
}
