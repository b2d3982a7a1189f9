/*
 * Answers a page's place and route searches by writing a callback script into that page. A POI
 * call builds a request, records it in sent_ and hands it to the client; the delegate methods
 * accept an answer only if it is recorded there. A route call instead fills a runner with two
 * geocoding tasks and a planning task, and execute_ blocks a second route search until the runner
 * ends. Planned routes are registered with the plugin before the page is told of them. Success and
 * failure both reach the page through the callback named by UUID_.
 */
#include "plugins/location/ZPGISSearch.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPObject.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/XTaskExecute.h"
#include "plugins/location/ZPGISBusline.h"
#include "plugins/location/ZPGISCategories.h"
#include "plugins/location/ZPGISGeoTask.h"
#include "plugins/location/ZPGISNaviSearchTask.h"
#include "plugins/location/ZPGISRoute.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapPlugin.h"
#include "plugins/location/ZPMapScript.h"
#include "plugins/location/ZPMapServiceConsent.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

// Latitude comes first here, while the script's Point in JSObject takes longitude first.
MapServiceGeoPoint geoPoint(const ZPMapCoordinate& c) { return {c.latitude, c.longitude}; }

// The policy of a name of the table, or none.
std::optional<int64_t> policyOf(const json& name, std::initializer_list<std::pair<const char*, int64_t>> table) {
  const auto text = P::stringValueOrNone(name);
  if (!text) return std::nullopt;
  for (const auto& [key, value] : table)
    if (*text == key) return value;
  // None rather than 0, because 0 is a real policy: TRANSIT_TIME_FIRST. Callers then keep the
  // value they have.
  return std::nullopt;
}
}  // namespace

std::shared_ptr<ZPGISSearch> ZPGISSearch::initWithUUID(const std::string& uuid, const std::string& webviewId) {
  auto search = std::make_shared<ZPGISSearch>();
  search->UUID_ = uuid;
  search->webviewId_ = webviewId;
  // Kept ahead of the client's construction, so the consent is declared before any client of this
  // object exists.
  ZPMapServiceConsent::declare(&MapServiceSearch::updatePrivacyShow, &MapServiceSearch::updatePrivacyAgree,
                               ZPMapServiceConsent::Order::ShowFirst);
  search->search_ = std::make_shared<MapServiceSearch>();
  // Needs an owning shared pointer, so it happens here and not in a constructor. The link is weak
  // because the search owns the client; a strong one would keep both alive.
  search->search_->setDelegate(std::weak_ptr<MapServiceSearchDelegate>(search));
  return search;
}

// Detaches from the client in case something else still holds it. The check covers an object made
// without initWithUUID.
ZPGISSearch::~ZPGISSearch() {
  if (search_) search_->setDelegate({});
}

ZPSyncResult ZPGISSearch::setPageCapacityJS(const json& args) {
  const json& n = P::at(args, 0);
  // Anything but a number leaves the capacity as it was. The new value goes into requests made
  // from now on.
  if (P::isNumber(n)) pageCapacity_ = P::getIntValue(n, pageCapacity_);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::setTransitPolicyJS(const json& args) {
  // The policy is copied into a request when transitSearchJS builds it, so a change here does not
  // touch a route search already running.
  if (auto policy = policyOf(P::at(args, 0), {{"TRANSIT_TIME_FIRST", 0}, {"TRANSIT_FEE_FIRST", 1},
                                              {"TRANSIT_TRANSFER_FIRST", 2}, {"TRANSIT_WALK_FIRST", 3}}))
    transitPolicy_ = *policy;
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::setDrivingPolicyJS(const json& args) {
  // These numbers go unchanged into the driving request's strategy. The initial 0 stands until one
  // of these names is given.
  if (auto policy = policyOf(P::at(args, 0), {{"DRIVING_FEE_FIRST", 1}, {"DRIVING_DIS_FIRST", 2},
                                              {"DRIVING_NO_EXPRESSWAY", 6}}))
    drivingPolicy_ = *policy;
  return std::nullopt;
}

int64_t ZPGISSearch::pageOf(const json& args, size_t slot) {
  const json& index = P::at(args, slot);
  // Pages count from 0 and the request from 1: index 2 asks for page 3, and a missing index for
  // page 1.
  return P::isNumber(index) ? P::getIntValue(index, 0) + 1 : 1;
}

// Only prepares the request; the caller makes the client call afterwards. Recording it first
// matters, because an answer to an unrecorded request is dropped.
void ZPGISSearch::send(const std::shared_ptr<MapServicePOISearchBaseRequest>& request) {
  request->offset = pageCapacity_;
  sent_.insert(request.get());
}

ZPSyncResult ZPGISSearch::poiSearchInboundsJS(const json& args) {
  const auto keyword = P::stringValueOrNone(P::at(args, 0));
  const auto a = ZPMapCoordinate::pointWithJSON(P::at(args, 1)), b = ZPMapCoordinate::pointWithJSON(P::at(args, 2));
  // With an argument missing or unreadable nothing is sent, and the page's callback is not called
  // either.
  if (!keyword || !a || !b) return std::nullopt;
  auto request = std::make_shared<MapServicePOIPolygonSearchRequest>();
  request->keywords = keyword;
  // The two points alone describe the rectangle.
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
  // The radius must be a real number; there is no default distance to fall back on.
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
  // erase both tests and clears the record, so a request is answered once at most. The stored
  // pointer serves only as an identity and is not followed.
  if (!request || !sent_.erase(request.get())) return done;
  std::vector<std::string> pois;
  for (const auto& poi : response.pois) pois.push_back(JSObject(poi));
  // A capacity of 0 gives 1 instead of dividing by zero. With 25 results and a capacity of 10 it
  // gives 25 / 10 + 1 = 3.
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
  // Failures of requests other than this object's POI searches stop here; a route step reports its
  // own failure through the runner.
  if (!request || !sent_.erase(request.get())) return done;
  evalPoiErrorJavascript();
  return done;
}

// Fills the same fields as the success script, with state -1 and a null list, so the page's
// callback can read either one.
void ZPGISSearch::evalPoiErrorJavascript() {
  write(ZPMapScript::format(
      "{var vexo = %@;        var args = new vexo.maps.__SearchPoiResult__();        args.__state__ = -1;        "
      "args.__type__ = 0;        args.totalNumber = 0;        args.currentNumber = 0;        args.pageNumber = 0;        "
      "args.pageIndex = 0;        args.poiList = null;        vexo.maps.__bridge__.execCallback('%@', args);}",
      ZPPlugin::vexoObject(), ZPMapScript::quoted(UUID_)));
}

ZPSyncResult ZPGISSearch::transitSearchJS(const json& args) {
  const json &start = P::at(args, 0), &end = P::at(args, 1), &city = P::at(args, 2);
  // The city must be a text, since it serves both geocodings and the route request itself.
  if (start.is_null() || end.is_null() || !city.is_string()) return std::nullopt;
  // The new call is refused at once with an error, while the running search goes on and still
  // gives its own answer later.
  if (execute_) {
    evalRouteErrorJavascript();
    return std::nullopt;
  }
  auto request = std::make_shared<MapServiceTransitRouteSearchRequest>();
  request->city = city.get<std::string>();
  request->strategy = transitPolicy_;
  runRouteSearch(start, request->city, end, request->city, request);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::drivingSearchJS(const json& args) {
  naviSearch(args, 0);
  return std::nullopt;
}

ZPSyncResult ZPGISSearch::walkingSearchJS(const json& args) {
  naviSearch(args, 1);
  return std::nullopt;
}

void ZPGISSearch::naviSearch(const json& args, int64_t searchType) {
  const json &start = P::at(args, 0), &startCity = P::at(args, 1), &end = P::at(args, 2), &endCity = P::at(args, 3);
  // Checked before the busy test, so an incomplete call stays silent even while another search
  // runs.
  if (start.is_null() || startCity.is_null() || end.is_null() || endCity.is_null()) return;
  if (execute_) return evalRouteErrorJavascript();
  std::shared_ptr<MapServiceRouteSearchBaseRequest> request;
  // Any value other than 0 means walking, which takes no policy.
  if (searchType == 0) {
    auto driving = std::make_shared<MapServiceDrivingCalRouteSearchRequest>();
    driving->strategy = drivingPolicy_;
    request = driving;
  } else {
    request = std::make_shared<MapServiceWalkingRouteSearchRequest>();
  }
  runRouteSearch(start, P::stringValueOrNone(startCity), end, P::stringValueOrNone(endCity), request);
}

void ZPGISSearch::runRouteSearch(const json& start, std::optional<std::string> startCity, const json& end,
                                 std::optional<std::string> endCity,
                                 std::shared_ptr<MapServiceRouteSearchBaseRequest> request) {
  // Capturing this is enough, as the helper is used only before this function returns. The tasks
  // hold the client weakly, so they do not outlive it by keeping it alive.
  auto geoTask = [this](const json& place, std::optional<std::string> city) {
    auto task = std::make_shared<ZPGISGeoTask>();
    task->setPlace(place);
    task->setCity(std::move(city));
    task->setSearch(search_);
    return task;
  };
  auto route = std::make_shared<ZPGISNaviSearchTask>();
  route->setSearch(search_);
  route->setRequest(std::move(request));
  execute_ = std::make_shared<XTaskExecute>();
  // The order is fixed: the planning task reads the start from slot 0 and the end from slot 1.
  // Adding a task ahead of them would shift both.
  execute_->addTask(geoTask(start, std::move(startCity)));
  execute_->addTask(geoTask(end, std::move(endCity)));
  execute_->addTask(route);
  // The search owns the runner that is given the callbacks, so a strong capture would form a
  // cycle. If the search is gone when the chain ends, nothing is written.
  std::weak_ptr<ZPGISSearch> weak = selfAs<ZPGISSearch>();
  std::weak_ptr<ZPGISNaviSearchTask> weakRoute = route;
  // The runner is released once the block that ends it has returned.
  auto finish = [weak](auto&& answer) {
    auto self = weak.lock();
    if (!self) return;
    // The steps used the same client with themselves as its receivers; this makes the search its
    // delegate again, so that later POI answers arrive here.
    self->search_->setDelegate(std::weak_ptr<MapServiceSearchDelegate>(self));
    // The move empties execute_ before the answer runs, so a new route search is allowed from then
    // on. The local keeps the runner alive while the answer is written.
    auto finished = std::move(self->execute_);
    answer(*self);
  };
  // Both outcomes go through finish, so neither can leave execute_ set. A chain that succeeds
  // without a kept response still counts as an error for the page.
  execute_->runSucess(
      [finish, weakRoute] {
        finish([&](ZPGISSearch& self) {
          auto task = weakRoute.lock();
          if (task && task->response()) self.routeSearchDone(*task->response());
          else self.evalRouteErrorJavascript();
        });
      },
      [finish](const NSError&) { finish([](ZPGISSearch& self) { self.evalRouteErrorJavascript(); }); });
}

void ZPGISSearch::routeSearchDone(const MapServiceRouteSearchResponse& response) {
  if (!response.route) return evalRouteErrorJavascript();
  const auto& route = *response.route;
  std::vector<std::string> routes;
  for (const auto& transit : route.transits) {
    auto busline = ZPGISBusline::routeWithMABus(transit);
    // Only the transit is passed to the busline's factory, so the ends are set here, before
    // JSObject writes them. Driving and walking paths get theirs in finishLine.
    busline->startPoint = getZPMapCoordiante(route.origin);
    busline->endPoint = getZPMapCoordiante(route.destination);
    // Must come before JSObject, which writes the UUID into the script; the page needs the one the
    // route is registered under.
    registerRoute(busline);
    routes.push_back(busline->JSObject());
  }
  for (const auto& path : route.paths) {
    auto planned = ZPGISRoute::routeWithRoute(path, route.origin, route.destination);
    registerRoute(planned);
    routes.push_back(planned->JSObject());
  }
  // An answer with neither transits nor paths is reported as an error, not as a success with an
  // empty list.
  if (routes.empty()) return evalRouteErrorJavascript();
  // The number of routes told to the page is the response's count; the list holds the routes built
  // above.
  evalRouteReslutWithStartPoint(getZPMapCoordiante(route.origin), getZPMapCoordiante(route.destination), response.count,
                                routes);
}

std::string ZPGISSearch::registerRoute(const std::shared_ptr<ZPGISOverlay>& route) {
  const std::string uuid = ZPObject::genUUID("nativeroute");
  route->setUUID(uuid);
  // If the plugin is gone or is of another class, the route still gets its UUID but is not
  // registered.
  if (auto plugin = std::dynamic_pointer_cast<ZPMapPlugin>(jsBridge_.lock())) plugin->insertGisOverlay(route, uuid);
  return uuid;
}

// Type 1 marks a route result, where the POI scripts use 0, since both kinds go to the same
// callback. Points and routes are already script expressions, so only the UUID is quoted.
void ZPGISSearch::evalRouteReslutWithStartPoint(const ZPMapCoordinate& startPoint, const ZPMapCoordinate& endPoint,
                                                int64_t resultCount, const std::vector<std::string>& resultList) {
  write(ZPMapScript::format(
      "{var vexo = %@;        var result = new vexo.maps.__SearchRouteResult__();        result.__state__ = 0;        "
      "result.__type__ = 1;        result.startPosition = %@;        result.endPosition = %@;        "
      "result.routeNumber = %d;        result.routeList = %@;    vexo.maps.__bridge__.execCallback('%@', result);}",
      ZPPlugin::vexoObject(), startPoint.JSObject(), endPoint.JSObject(), resultCount, ZPObject::JSArray(resultList),
      ZPMapScript::quoted(UUID_)));
}

// Shared by every way a route search can fail: refused as busy, a failed chain, or no usable
// route.
void ZPGISSearch::evalRouteErrorJavascript() {
  write(ZPMapScript::format(
      "{var vexo = %@;        var result = new vexo.maps.__SearchRouteResult__();        result.__state__ = -1;        "
      "result.__type__ = 1;        result.startPosition = null;        result.endPosition = null;        "
      "result.routeNumber = 0;        result.routeList = null;        vexo.maps.__bridge__.execCallback('%@', result);}",
      ZPPlugin::vexoObject(), ZPMapScript::quoted(UUID_)));
}

// Once the plugin is gone the script is dropped. The page id is the one given at creation, so
// answers go to the page that made the search.
void ZPGISSearch::write(const std::string& script) {
  if (auto bridge = jsBridge_.lock()) bridge->asyncWriteJavascript(script, webviewId_);
}

void registerZPGISSearch(ClassTable& table) {
  using S = ZPGISSearch;
  // naviSearch is not listed; pages reach it through the driving and walking methods, which fix
  // its search type.
  table.add<ZPGISSearch>("ZPGISSearch")
      .method("setPageCapacityJS:", &S::setPageCapacityJS)
      .method("setTransitPolicyJS:", &S::setTransitPolicyJS)
      .method("setDrivingPolicyJS:", &S::setDrivingPolicyJS)
      .method("poiSearchInboundsJS:", &S::poiSearchInboundsJS)
      .method("poiSearchNearByJS:", &S::poiSearchNearByJS)
      .method("poiSearchInCityJS:", &S::poiSearchInCityJS)
      .method("transitSearchJS:", &S::transitSearchJS)
      .method("drivingSearchJS:", &S::drivingSearchJS)
      .method("walkingSearchJS:", &S::walkingSearchJS);
}
