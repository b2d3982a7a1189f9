/*
 * Answers searches from an in-memory POI list, the places table and the world's data. The receive
 * method logs a request and hands back the one-shot failure, nothing and delay settings; the
 * search methods never look at those, so applying them is up to the caller. POI searches and tips
 * read pois_, which setPOIs can replace, while geocoding both ways reads the fixed tables
 * directly. The mutable fields share mutex_, which is not recursive, so a method holding it must
 * not call another that locks.
 */
#include "platform/kits/mapservice/MapServiceSearchService.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/mapservice/MapServicePlaces.h"
#include "platform/kits/mapservice/MapServiceRoutePlanner.h"
#include "platform/kits/mapservice/MapServiceWorld.h"
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/location/CLLocation.h"

using json = nlohmann::json;

namespace {
// Places come first and the world's POIs after them, and searches that do not sort answer in this
// order. The uids count from 1 behind "B0", so the first place is B01 and the tenth B010; the
// world's start with "W0", so the two cannot clash.
std::vector<MapServicePOI> placePOIs() {
  std::vector<MapServicePOI> pois;
  int n = 0;
  for (const auto& place : MapServicePlaces::all()) {
    const auto& a = place.address;
    MapServicePOI poi;
    poi.uid = "B0" + std::to_string(++n);
    poi.name = a.POIName.value_or("");
    poi.type = "风景名胜";
    poi.typecode = "110000";
    poi.location = {place.position.latitude, place.position.longitude};
    poi.address = a.street.value_or("") + a.number.value_or("");
    poi.province = a.province.value_or("");
    poi.city = a.city.value_or("");
    poi.citycode = a.citycode.value_or("");
    poi.district = a.district.value_or("");
    poi.adcode = a.adcode.value_or("");
    pois.push_back(poi);
  }
  const auto& world = MapServiceWorld::shared().pois();
  pois.insert(pois.end(), world.begin(), world.end());
  return pois;
}

// Built on first use from the shared world, which is complete by then and, being the older static,
// is also destroyed later.
const MapServiceRoutePlanner& planner() {
  static const MapServiceRoutePlanner planner(MapServiceWorld::shared());
  return planner;
}

// An absent or empty filter matches everything, so callers can pass optional request fields
// straight in.
bool contains(const std::string& text, const std::optional<std::string>& part) {
  return !part || part->empty() || text.find(*part) != std::string::npos;
}

// The optional is on the other side here: an absent text matches nothing, not even an empty part.
bool mentions(const std::optional<std::string>& text, const std::string& part) {
  return text && text->find(part) != std::string::npos;
}

// The keywords are looked for as one unsplit string, byte for byte; one hit in the name, address
// or type is enough.
bool keywordMatches(const MapServicePOI& poi, const std::optional<std::string>& keywords) {
  return contains(poi.name, keywords) || contains(poi.address, keywords) || contains(poi.type, keywords);
}

// Rounds to whole metres, so a POI 3000.4 m away counts as 3000 and still passes a radius of 3000.
int64_t distanceBetween(const MapServiceGeoPoint& a, const MapServiceGeoPoint& b) {
  return std::llround(CLLocationDistanceBetween({a.latitude, a.longitude}, {b.latitude, b.longitude}));
}

// The request's offset is the page size and its page counts from 1. With 45 matches, offset 20 and
// page 3, first is 40 and the answer holds matches 40 to 44 with a count of 45. A page below 1
// reads as page 1; an offset of 0 or less gives no POIs but still the full count.
MapServicePOISearchResponse page(std::vector<MapServicePOI> matches, const MapServicePOISearchBaseRequest& request) {
  MapServicePOISearchResponse response;
  response.count = static_cast<int64_t>(matches.size());
  const int64_t size = std::max<int64_t>(request.offset, 0);
  const int64_t first = std::max<int64_t>(request.page - 1, 0) * size;
  for (int64_t i = first; i < first + size && i < response.count; ++i) response.pois.push_back(matches[static_cast<size_t>(i)]);
  return response;
}
}  // namespace

MapServiceSearchService& MapServiceSearchService::shared() {
  static MapServiceSearchService service;
  return service;
}

MapServiceSearchService::MapServiceSearchService() : pois_(placePOIs()) {}

std::vector<json> MapServiceSearchService::requestLog() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void MapServiceSearchService::clearRequestLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

std::vector<std::string> MapServiceSearchService::clientLog() const {
  std::lock_guard lock(mutex_);
  return clientLog_;
}

void MapServiceSearchService::clientMade() {
  std::lock_guard lock(mutex_);
  clientLog_.push_back("made");
}

void MapServiceSearchService::clientDropped() {
  std::lock_guard lock(mutex_);
  clientLog_.push_back("dropped");
}

// Replaces a failure that is still pending; the next call of receive takes it.
void MapServiceSearchService::failNext(int64_t code, std::string description) {
  std::lock_guard lock(mutex_);
  failNext_ = NSError::make(MapServiceSearch::kErrorDomain, code, std::move(description));
}

void MapServiceSearchService::findNothingNext() {
  std::lock_guard lock(mutex_);
  nothingNext_ = true;
}

void MapServiceSearchService::delayNext(double seconds) {
  std::lock_guard lock(mutex_);
  delayNext_ = seconds;
}

// Changes what the POI searches and input tips find, but not geocoding, which does not read pois_.
void MapServiceSearchService::setPOIs(std::vector<MapServicePOI> pois) {
  std::lock_guard lock(mutex_);
  pois_ = std::move(pois);
}

void MapServiceSearchService::reset() {
  std::lock_guard lock(mutex_);
  pois_ = placePOIs();
  log_.clear();
  clientLog_.clear();
  failNext_.reset();
  nothingNext_ = false;
  delayNext_ = 0;
}

// Copies the one-shot settings before clearing them, all under one lock, so that of two requests
// arriving together just one gets a pending failure, empty answer or delay.
MapServiceSearchService::Outcome MapServiceSearchService::receive(json logged) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(logged));
  Outcome outcome{failNext_, nothingNext_, delayNext_};
  failNext_.reset();
  nothingNext_ = false;
  delayNext_ = 0;
  return outcome;
}

// Without a location no radius applies and the distances stay as stored. The sort is stable, so
// POIs at equal distances keep their list order, and it needs no lock because matches holds
// copies.
MapServicePOISearchResponse MapServiceSearchService::aroundSearch(const MapServicePOIAroundSearchRequest& request) const {
  std::vector<MapServicePOI> matches;
  {
    std::lock_guard lock(mutex_);
    // A copy, because the distance belongs to this request and must not end up in the shared list.
    for (auto poi : pois_) {
      if (!keywordMatches(poi, request.keywords) || !contains(poi.type, request.types)) continue;
      if (request.location) {
        poi.distance = distanceBetween(*request.location, poi.location);
        if (poi.distance > request.radius) continue;
      }
      matches.push_back(poi);
    }
  }
  std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  return page(std::move(matches), request);
}

// Matches stay in list order: the distance is filled in for the caller but neither filters nor
// sorts. The city counts only when cityLimit is set.
MapServicePOISearchResponse MapServiceSearchService::keywordsSearch(const MapServicePOIKeywordsSearchRequest& request) const {
  std::vector<MapServicePOI> matches;
  std::lock_guard lock(mutex_);
  for (auto poi : pois_) {
    if (!keywordMatches(poi, request.keywords) || !contains(poi.type, request.types)) continue;
    if (request.cityLimit && !contains(poi.city, request.city)) continue;
    if (request.location) poi.distance = distanceBetween(*request.location, poi.location);
    matches.push_back(poi);
  }
  return page(std::move(matches), request);
}

MapServicePOISearchResponse MapServiceSearchService::polygonSearch(const MapServicePOIPolygonSearchRequest& request) const {
  std::vector<MapServicePOI> matches;
  // Must come before the calls of front() below, which are undefined on an empty vector.
  if (request.polygon.empty()) return page(std::move(matches), request);
  double south = request.polygon.front().latitude, north = south;
  double west = request.polygon.front().longitude, east = west;
  for (const auto& p : request.polygon) {
    south = std::min(south, p.latitude), north = std::max(north, p.latitude);
    west = std::min(west, p.longitude), east = std::max(east, p.longitude);
  }
  std::lock_guard lock(mutex_);
  for (const auto& poi : pois_) {
    if (!keywordMatches(poi, request.keywords) || !contains(poi.type, request.types)) continue;
    // Tests the bounding rectangle, edges included. A triangle of (0,0), (0,2) and (2,0) therefore
    // also finds a POI at (2,2).
    if (poi.location.latitude < south || poi.location.latitude > north || poi.location.longitude < west ||
        poi.location.longitude > east)
      continue;
    matches.push_back(poi);
  }
  return page(std::move(matches), request);
}

MapServiceInputTipsSearchResponse MapServiceSearchService::inputTips(const MapServiceInputTipsSearchRequest& request) const {
  MapServiceInputTipsSearchResponse response;
  std::lock_guard lock(mutex_);
  for (const auto& poi : pois_) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Absent keywords give no tips, while empty ones match every name.
    if (!request.keywords || poi.name.rfind(*request.keywords, 0) != 0) continue;
    // The order must follow the fields of MapServiceTip; most are strings, so a swapped pair would
    // still compile.
    response.tips.push_back({poi.uid, poi.name, poi.adcode, poi.district, poi.address, poi.location, poi.typecode});
  }
  response.count = static_cast<int64_t>(response.tips.size());
  return response;
}

// Lists matching places first, then matching POIs of the world. An empty address has to return
// early, since an empty string is found in every text.
MapServiceGeocodeSearchResponse MapServiceSearchService::geocode(const MapServiceGeocodeSearchRequest& request) const {
  MapServiceGeocodeSearchResponse response;
  if (request.address.empty()) return response;
  for (const auto& place : MapServicePlaces::all()) {
    const auto& a = place.address;
    // The city filter also accepts a province's name. A place with neither city nor province fails
    // any non-empty filter.
    if (request.city && !request.city->empty() && !mentions(a.city, *request.city) && !mentions(a.province, *request.city))
      continue;
    if (!mentions(a.formattedAddress, request.address) && !mentions(a.POIName, request.address) &&
        !mentions(a.AOIName, request.address))
      continue;
    response.geocodes.push_back(
        {a.formattedAddress.value_or(""), a.city.value_or(""), {place.position.latitude, place.position.longitude}});
  }
  for (const auto& poi : MapServiceWorld::shared().pois()) {
    if (request.city && !request.city->empty() && poi.city.find(*request.city) == std::string::npos &&
        poi.province.find(*request.city) == std::string::npos)
      continue;
    if (poi.name.find(request.address) == std::string::npos && poi.address.find(request.address) == std::string::npos)
      continue;
    // A world POI has no formatted address, so one is joined from its parts, largest area first.
    response.geocodes.push_back({poi.province + poi.city + poi.district + poi.address, poi.city, poi.location});
  }
  response.count = static_cast<int64_t>(response.geocodes.size());
  return response;
}

// Picks among the places whose own radius covers the position, then refines the street number. A
// position outside all of them gets neither an address nor a street number.
MapServiceReGeocodeSearchResponse MapServiceSearchService::reGeocode(const MapServiceReGeocodeSearchRequest& request) const {
  MapServiceReGeocodeSearchResponse response;
  const CLLocationCoordinate2D at{request.location.latitude, request.location.longitude};
  for (const auto& place : MapServicePlaces::all()) {
    if (CLLocationDistanceBetween(at, place.position) > place.radius) continue;
    // A later place takes over only when it is nearer: after one at 80 m, one at 30 m replaces
    // both address and street number, and one at 90 m is skipped.
    if (response.regeocode && response.streetNumber &&
        CLLocationDistanceBetween(at, place.position) >= static_cast<double>(response.streetNumber->distance))
      continue;
    response.regeocode = place.address;
    MapServiceStreetNumber number;
    number.street = place.address.street.value_or("");
    number.number = place.address.number.value_or("");
    number.location = {place.position.latitude, place.position.longitude};
    number.distance = std::llround(CLLocationDistanceBetween(at, place.position));
    response.streetNumber = number;
  }
  // A street number of the world within 100 m tells the street better than the place.
  if (response.regeocode) {
    for (const auto& number : MapServiceWorld::shared().streetNumbers()) {
      const auto metres = std::llround(CLLocationDistanceBetween(at, {number.location.latitude, number.location.longitude}));
      // With the place at 30 m, a street number at 45 m is skipped and one at 12 m wins; a tie
      // keeps the earlier one.
      if (metres > 100 || (response.streetNumber && metres >= response.streetNumber->distance)) continue;
      response.streetNumber = number;
      // World street numbers are loaded with distance 0. Left at that, the first one taken would
      // beat every later one.
      response.streetNumber->distance = metres;
    }
  }
  return response;
}

MapServiceRouteSearchResponse MapServiceSearchService::driving(const MapServiceDrivingCalRouteSearchRequest& request) const {
  return planner().driving(request);
}

MapServiceRouteSearchResponse MapServiceSearchService::walking(const MapServiceWalkingRouteSearchRequest& request) const {
  return planner().walking(request);
}

MapServiceRouteSearchResponse MapServiceSearchService::transit(const MapServiceTransitRouteSearchRequest& request) const {
  return planner().transit(request);
}
