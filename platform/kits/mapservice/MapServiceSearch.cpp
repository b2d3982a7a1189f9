#include "platform/kits/mapservice/MapServiceSearch.h"

#include <cstdio>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/mapservice/MapServicePlaces.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/kits/mapservice/MapServiceSearchRequest.h"
#include "platform/kits/mapservice/MapServiceSearchResponse.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"

namespace {
std::mutex logMutex;
std::vector<std::string>& logLines() {
  static std::vector<std::string> lines;
  return lines;
}
void writeLog(std::string line) {
  std::lock_guard lock(logMutex);
  logLines().push_back(std::move(line));
}

std::optional<NSError> serviceError() {
  if (!MapServicePrivacy::shared().serviceAllowed(MapServiceKitClass::Search))
    return NSError::make(MapServiceSearchErrorDomain, MapServiceSearchErrorPrivacyNotAgreed,
                         "privacy agreement not given");
  if (MapServiceSharedServices::sharedServices().apiKey().empty())
    return NSError::make(MapServiceSearchErrorDomain, MapServiceSearchErrorInvalidUserKey,
                         "invalid user key");
  return std::nullopt;
}

bool contains(const std::optional<std::string>& text, const std::string& part) {
  return text && text->find(part) != std::string::npos;
}

MapServiceGeocodeSearchResponse geocode(const MapServiceGeocodeSearchRequest& request) {
  MapServiceGeocodeSearchResponse response;
  if (request.address.empty()) return response;
  for (const auto& place : MapServicePlaces::all()) {
    const auto& a = place.address;
    if (!request.city.empty() && !contains(a.city, request.city) && !contains(a.province, request.city)) continue;
    if (!contains(a.formattedAddress, request.address) && !contains(a.POIName, request.address) &&
        !contains(a.AOIName, request.address))
      continue;
    response.geocodes.push_back({a.formattedAddress.value_or(""), a.city.value_or(""), place.position});
  }
  response.count = static_cast<int64_t>(response.geocodes.size());
  return response;
}

// The nearest place whose radius covers the position.
MapServiceReGeocodeSearchResponse reGeocode(const MapServiceReGeocodeSearchRequest& request) {
  MapServiceReGeocodeSearchResponse response;
  const MapServicePlace* nearest = nullptr;
  for (const auto& place : MapServicePlaces::all()) {
    const double d = CLLocationDistanceBetween(request.location, place.position);
    if (d <= place.radius && (!nearest || d < CLLocationDistanceBetween(request.location, nearest->position)))
      nearest = &place;
  }
  if (!nearest) return response;
  const auto& a = nearest->address;
  response.regeocode = MapServiceSearchReGeocode{
      a.formattedAddress.value_or(""), {a.street.value_or(""), a.number.value_or(""), nearest->position}};
  return response;
}
}  // namespace

std::string MapServiceReGeocodeSearchRequest::describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "regeocode %.6f,%.6f", location.latitude, location.longitude);
  return text;
}

MapServiceSearch::MapServiceSearch() { writeLog("made"); }

MapServiceSearch::~MapServiceSearch() { writeLog("dropped"); }

void MapServiceSearch::updatePrivacyShow(int64_t showStatus, int64_t privacyInfo) {
  MapServicePrivacy::shared().updatePrivacyShow(MapServiceKitClass::Search, showStatus, privacyInfo);
}

void MapServiceSearch::updatePrivacyAgree(int64_t agreeStatus) {
  MapServicePrivacy::shared().updatePrivacyAgree(MapServiceKitClass::Search, agreeStatus);
}

namespace {
// Logs the request and answers it on a later main-queue turn: the kit's refusal, or the
// answer `search` gives.
template <class Request, class Response>
void answerLater(const std::weak_ptr<MapServiceSearchDelegate>& delegate, const std::shared_ptr<Request>& request,
                 Response (*search)(const Request&),
                 std::optional<Done> (MapServiceSearchDelegate::*done)(const std::shared_ptr<Request>&, const Response&)) {
  if (!request) return;
  writeLog(request->describe());
  auto error = serviceError();
  auto response = error ? Response{} : search(*request);
  DispatchQueue::main()->async([delegate, request, error, response, done] {
    auto d = delegate.lock();
    if (!d) return;
    if (error) d->searchRequestDidFail(request, *error);
    else (d.get()->*done)(request, response);
  });
}
}  // namespace

void MapServiceSearch::geocodeSearch(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request) {
  answerLater(delegate_, request, &geocode, &MapServiceSearchDelegate::onGeocodeSearchDone);
}

void MapServiceSearch::reGeocodeSearch(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request) {
  answerLater(delegate_, request, &reGeocode, &MapServiceSearchDelegate::onReGeocodeSearchDone);
}

std::vector<std::string> MapServiceSearch::TEST_log() {
  std::lock_guard lock(logMutex);
  return logLines();
}

void MapServiceSearch::TEST_clearLog() {
  std::lock_guard lock(logMutex);
  logLines().clear();
}
