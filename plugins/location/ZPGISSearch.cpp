#include "plugins/location/ZPGISSearch.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPObject.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapScript.h"
#include "plugins/location/ZPMapServiceConsent.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

MapServiceGeoPoint geoPoint(const ZPMapCoordinate& c) { return {c.latitude, c.longitude}; }

// The policy of a name of the table, or none.
std::optional<int64_t> policyOf(const json& name, std::initializer_list<std::pair<const char*, int64_t>> table) {
  const auto text = P::stringValueOrNone(name);
  if (!text) return std::nullopt;
  for (const auto& [key, value] : table)
    if (*text == key) return value;
  return std::nullopt;
}
}  // namespace

std::shared_ptr<ZPGISSearch> ZPGISSearch::initWithUUID(const std::string& uuid, const std::string& webviewId) {
  auto search = std::make_shared<ZPGISSearch>();
  search->UUID_ = uuid;
  search->webviewId_ = webviewId;
  ZPMapServiceConsent::declare(&MapServiceSearch::updatePrivacyShow, &MapServiceSearch::updatePrivacyAgree,
                               ZPMapServiceConsent::Order::ShowFirst);
  search->search_ = std::make_shared<MapServiceSearch>();
  search->search_->setDelegate(std::weak_ptr<MapServiceSearchDelegate>(search));
  return search;
}

ZPGISSearch::~ZPGISSearch() {
  if (search_) search_->setDelegate({});
}

ZPSyncResult ZPGISSearch::setPageCapacityJS(const json& args) {
  const json& n = P::at(args, 0);
  if (P::isNumber(n)) pageCapacity_ = P::getIntValue(n, pageCapacity_);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::setTransitPolicyJS(const json& args) {
  if (auto policy = policyOf(P::at(args, 0), {{"TRANSIT_TIME_FIRST", 0}, {"TRANSIT_FEE_FIRST", 1},
                                              {"TRANSIT_TRANSFER_FIRST", 2}, {"TRANSIT_WALK_FIRST", 3}}))
    transitPolicy_ = *policy;
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::setDrivingPolicyJS(const json& args) {
  if (auto policy = policyOf(P::at(args, 0), {{"DRIVING_FEE_FIRST", 1}, {"DRIVING_DIS_FIRST", 2},
                                              {"DRIVING_NO_EXPRESSWAY", 6}}))
    drivingPolicy_ = *policy;
  return std::nullopt;
}

int64_t ZPGISSearch::pageOf(const json& args, size_t slot) {
  const json& index = P::at(args, slot);
  return P::isNumber(index) ? P::getIntValue(index, 0) + 1 : 1;
}

void ZPGISSearch::send(const std::shared_ptr<MapServicePOISearchBaseRequest>& request) {
  request->offset = pageCapacity_;
  sent_.insert(request.get());
}

ZPSyncResult ZPGISSearch::poiSearchInboundsJS(const json& args) {
  const auto keyword = P::stringValueOrNone(P::at(args, 0));
  const auto a = ZPMapCoordinate::pointWithJSON(P::at(args, 1)), b = ZPMapCoordinate::pointWithJSON(P::at(args, 2));
  if (!keyword || !a || !b) return std::nullopt;
  auto request = std::make_shared<MapServicePOIPolygonSearchRequest>();
  request->keywords = keyword;
  request->polygon = {geoPoint(*a), geoPoint(*b)};
  request->page = pageOf(args, 3);
  send(request);
  search_->POIPolygonSearch(request);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::poiSearchNearByJS(const json& args) {
  const auto keyword = P::stringValueOrNone(P::at(args, 0));
  const auto centre = ZPMapCoordinate::pointWithJSON(P::at(args, 1));
  const json& radius = P::at(args, 2);
  if (!keyword || !centre || !P::isNumber(radius)) return std::nullopt;
  auto request = std::make_shared<MapServicePOIAroundSearchRequest>();
  request->keywords = keyword;
  request->location = geoPoint(*centre);
  request->radius = P::getIntValue(radius, 0);
  request->sortrule = 1;
  request->page = pageOf(args, 3);
  send(request);
  search_->POIAroundSearch(request);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::poiSearchInCityJS(const json& args) {
  const auto city = P::stringValueOrNone(P::at(args, 0));
  const auto keyword = P::stringValueOrNone(P::at(args, 1));
  if (!city || !keyword) return std::nullopt;
  auto request = std::make_shared<MapServicePOIKeywordsSearchRequest>();
  request->keywords = keyword;
  request->city = city;
  request->page = pageOf(args, 2);
  send(request);
  search_->POIKeywordsSearch(request);
  return std::nullopt;
}

std::string ZPGISSearch::JSObject(const MapServicePOI& poi) {
  return ZPMapScript::format(
      "function(){        var poi = new vexo.maps.Position();        poi.point = new vexo.maps.Point(%f,%f);        "
      "poi.address = '%@';        poi.city = '%@';        poi.name = '%@';        poi.phone = '%@';        "
      "poi.postcode = '%@';        return poi;    }()",
      poi.location.longitude, poi.location.latitude, ZPMapScript::quoted(poi.address), ZPMapScript::quoted(poi.city),
      ZPMapScript::quoted(poi.name), ZPMapScript::quoted(poi.tel), ZPMapScript::quoted(poi.postcode));
}

std::optional<Done> ZPGISSearch::onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>& request,
                                                 const MapServicePOISearchResponse& response) {
  if (!request || !sent_.erase(request.get())) return done;
  std::vector<std::string> pois;
  for (const auto& poi : response.pois) pois.push_back(JSObject(poi));
  const int64_t pageNumber = pageCapacity_ == 0 ? 1 : response.count / pageCapacity_ + 1;
  write(ZPMapScript::format(
      "{ var vexo =%@;        var result = new vexo.maps.__SearchPoiResult__();        result.__state__ = 0;        "
      "result.__type__ = 0;        result.totalNumber = %d;        result.currentNumber = %d;        "
      "result.pageNumber = %d;        result.pageIndex = %d;        result.poiList = %@;        "
      "vexo.maps.__bridge__.execCallback('%@', result);}",
      ZPPlugin::vexoObject(), response.count, static_cast<int64_t>(response.pois.size()), pageNumber, request->page,
      ZPObject::JSArray(pois), ZPMapScript::quoted(UUID_)));
  return done;
}

std::optional<Done> ZPGISSearch::didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                                  const NSError&) {
  if (!request || !sent_.erase(request.get())) return done;
  evalPoiErrorJavascript();
  return done;
}

void ZPGISSearch::evalPoiErrorJavascript() {
  write(ZPMapScript::format(
      "{var vexo = %@;        var args = new vexo.maps.__SearchPoiResult__();        args.__state__ = -1;        "
      "args.__type__ = 0;        args.totalNumber = 0;        args.currentNumber = 0;        args.pageNumber = 0;        "
      "args.pageIndex = 0;        args.poiList = null;        vexo.maps.__bridge__.execCallback('%@', args);}",
      ZPPlugin::vexoObject(), ZPMapScript::quoted(UUID_)));
}

void ZPGISSearch::write(const std::string& script) {
  if (auto bridge = jsBridge_.lock()) bridge->asyncWriteJavascript(script, webviewId_);
}

void registerZPGISSearch(ClassTable& table) {
  using S = ZPGISSearch;
  table.add<ZPGISSearch>("ZPGISSearch")
      .method("setPageCapacityJS:", &S::setPageCapacityJS)
      .method("setTransitPolicyJS:", &S::setTransitPolicyJS)
      .method("setDrivingPolicyJS:", &S::setDrivingPolicyJS)
      .method("poiSearchInboundsJS:", &S::poiSearchInboundsJS)
      .method("poiSearchNearByJS:", &S::poiSearchNearByJS)
      .method("poiSearchInCityJS:", &S::poiSearchInCityJS);
}
