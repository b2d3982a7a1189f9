#pragma once
// The maps feature on the map service ("Maps"): makes the map views and the shapes for the
// registry of ZPMapPlugin, measures distances, and geocodes addresses and points through the
// map service's search client, one request at a time in asking order. The search client is
// made for the first request and dropped once the queue is empty. Main thread only.
#include <deque>
#include <memory>
#include <string>

#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "plugins/location/ZPMapGeoReq.h"
#include "plugins/location/ZPMapPlugin.h"

class ClassTable;
class MapServiceSearch;

class ZPMap : public ZPMapPlugin, public MapServiceSearchDelegate {
 public:
  ZPMap();
  ~ZPMap() override;

  // ---- actions ----
  void calculateDistance(const ZPMethod& command);
  void calculateArea(const ZPMethod& command);
  void convertCoordinates(const ZPMethod& command);
  void geocode(const ZPMethod& command);
  void reverseGeocode(const ZPMethod& command);

  std::shared_ptr<ZPMapView> createMapViewWithArgs(const nlohmann::json& args) override;
  std::shared_ptr<NSObject> createOverlayWithUUID(const std::string& uuid, const std::string& type,
                                                  const nlohmann::json& args, const std::string& inWebview) override;
  std::string errorMsgWithCode(int64_t code) override;
  // Also drops the markers the page made that are on no map view.
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // ---- from the search client ----
  std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request,
                                          const MapServiceGeocodeSearchResponse& response) override;
  std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request,
                                            const MapServiceReGeocodeSearchResponse& response) override;
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                       const NSError& error) override;

 private:
  void queue(ZPMapGeoReq request);
  void pump();
  // Answers the running request in its own page, then goes on with the next on a later turn.
  void finish(const std::function<void(const std::string& callbackId)>& answer);
  void answerIn(const std::string& webviewId, const std::function<void()>& answer);

  std::deque<ZPMapGeoReq> geoRequests_;
  bool running_ = false;
  std::shared_ptr<MapServiceSearch> search_;
  std::shared_ptr<MapServiceSearchRequest> sent_;  // the request with the kit
};

void registerZPMap(ClassTable& table);
