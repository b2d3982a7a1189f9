#pragma once
// The planning step of a route search: the route request (transit, driving or walking) from
// the first step's geocode to the second's, sent through the shared search client; the answer
// is kept in response. It takes only the answers to its own request. Main thread only; the
// runner owns it.
#include <memory>
#include <optional>

#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "plugins/location/XTask.h"

class MapServiceSearch;

class ZPGISNaviSearchTask : public XTask, public MapServiceSearchDelegate {
 public:
  void setSearch(const std::shared_ptr<MapServiceSearch>& search) { search_ = search; }
  const std::shared_ptr<MapServiceRouteSearchBaseRequest>& request() const { return request_; }
  void setRequest(std::shared_ptr<MapServiceRouteSearchBaseRequest> request) { request_ = std::move(request); }
  const std::optional<MapServiceRouteSearchResponse>& response() const { return response_; }

  void mainInContext(const std::shared_ptr<XTaskExecute>& context, Result result) override;

  std::optional<Done> onRouteSearchDone(const std::shared_ptr<MapServiceRouteSearchBaseRequest>& request,
                                        const MapServiceRouteSearchResponse& response) override;
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                       const NSError& error) override;

 private:
  std::weak_ptr<MapServiceSearch> search_;
  std::shared_ptr<MapServiceRouteSearchBaseRequest> request_;
  std::optional<MapServiceRouteSearchResponse> response_;
  bool waiting_ = false;
};
