#pragma once
// The maps feature's search object ("search"): POI searches in a rectangle, around a point or
// in a city, and transit, driving and walking routes between places given as names or points,
// through its own map service search client, answered by writing the result script into the
// page that made it. A route search is a chain (geocode the start, geocode the end, plan) on
// a task runner, one at a time; its planned routes are registered as "nativeroute" objects.
// Every step, and the object itself, takes only the answers to the requests it sent. Made with
// initWithUUID; main thread only; the plugin's registry owns it, it points at the plugin
// weakly.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/runtime/NSObject.h"

class ClassTable;
class MapServiceSearch;
class XTaskExecute;
class ZPGISOverlay;
class ZPMapCoordinate;
struct MapServicePOI;

class ZPGISSearch : public NSObject, public MapServiceSearchDelegate {
 public:
  ~ZPGISSearch() override;
  // Declares the consent to the search client class, makes the client; page capacity 10.
  static std::shared_ptr<ZPGISSearch> initWithUUID(const std::string& uuid, const std::string& webviewId);

  const std::string& UUID() const { return UUID_; }
  int64_t pageCapacity() const { return pageCapacity_; }
  int64_t drivingPolicy() const { return drivingPolicy_; }
  int64_t transitPolicy() const { return transitPolicy_; }
  void setJsBridge(std::weak_ptr<ZPPlugin> bridge) { jsBridge_ = std::move(bridge); }

  // ---- page methods (each takes the call's argument array) ----
  ZPSyncResult setPageCapacityJS(const nlohmann::json& args);
  ZPSyncResult setTransitPolicyJS(const nlohmann::json& args);
  ZPSyncResult setDrivingPolicyJS(const nlohmann::json& args);
  ZPSyncResult poiSearchInboundsJS(const nlohmann::json& args);
  ZPSyncResult poiSearchNearByJS(const nlohmann::json& args);
  ZPSyncResult poiSearchInCityJS(const nlohmann::json& args);
  // [start, end, city]
  ZPSyncResult transitSearchJS(const nlohmann::json& args);
  // [start, start city, end, end city]
  ZPSyncResult drivingSearchJS(const nlohmann::json& args);
  ZPSyncResult walkingSearchJS(const nlohmann::json& args);
  // searchType 0 driving, 1 walking.
  void naviSearch(const nlohmann::json& args, int64_t searchType);
  bool routeSearchRunning() const { return execute_ != nullptr; }

  // ---- from the search client ----
  std::optional<Done> onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>& request,
                                      const MapServicePOISearchResponse& response) override;
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                       const NSError& error) override;

  // The script object of a POI (vexo.maps.Position), its texts quoted.
  static std::string JSObject(const MapServicePOI& poi);

 private:
  // The page requested: the index increased by 1, or 1 without one.
  static int64_t pageOf(const nlohmann::json& args, size_t slot);
  void send(const std::shared_ptr<MapServicePOISearchBaseRequest>& request);
  void evalPoiErrorJavascript();
  void evalRouteErrorJavascript();
  void evalRouteReslutWithStartPoint(const ZPMapCoordinate& startPoint, const ZPMapCoordinate& endPoint,
                                     int64_t resultCount, const std::vector<std::string>& resultList);
  // Runs the chain: start geocoding, end geocoding, the route request.
  void runRouteSearch(const nlohmann::json& start, std::optional<std::string> startCity, const nlohmann::json& end,
                      std::optional<std::string> endCity, std::shared_ptr<MapServiceRouteSearchBaseRequest> request);
  void routeSearchDone(const MapServiceRouteSearchResponse& response);
  std::string registerRoute(const std::shared_ptr<ZPGISOverlay>& route);
  void write(const std::string& script);

  std::string UUID_;
  std::string webviewId_;  // the page that made the search; its answers go there
  int64_t pageCapacity_ = 10;
  int64_t drivingPolicy_ = 0;
  int64_t transitPolicy_ = 0;
  std::weak_ptr<ZPPlugin> jsBridge_;
  std::shared_ptr<MapServiceSearch> search_;
  std::shared_ptr<XTaskExecute> execute_;  // present exactly while a route search runs
  std::set<const MapServiceSearchRequest*> sent_;  // POI requests waiting for their answer
};

void registerZPGISSearch(ClassTable& table);
