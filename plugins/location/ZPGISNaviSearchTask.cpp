/*
 * Plans the route once both ends are known. It copies the places found by the runner's first two
 * tasks into the route request, sends it with the client call that fits its kind, then waits. The
 * answer or failure for that same request completes the task.
 */
#include "plugins/location/ZPGISNaviSearchTask.h"

#include "platform/kits/mapservice/MapServiceSearch.h"
#include "plugins/location/XTaskExecute.h"
#include "plugins/location/ZPGISGeoTask.h"
#include "plugins/location/ZPMapSearchClientTurn.h"

namespace {
// Gives none when the index is past the queue, the task there is of another class, or it found no
// place.
std::optional<MapServiceGeoPoint> geocodeOfTask(const XTaskExecute& context, size_t index) {
  const auto& tasks = context.taskQueues();
  auto task = index < tasks.size() ? std::dynamic_pointer_cast<ZPGISGeoTask>(tasks[index]) : nullptr;
  return task ? task->geocode() : std::nullopt;
}
}  // namespace

void ZPGISNaviSearchTask::mainInContext(const std::shared_ptr<XTaskExecute>& context, Result result) {
  XTask::mainInContext(context, std::move(result));
  auto search = search_.lock();
  if (!search || !request_ || !context) return complete(NSError::make("ZPGISNaviSearchTask", -1, "No route request"));
  request_->origin = geocodeOfTask(*context, 0);
  request_->destination = geocodeOfTask(*context, 1);
  // Set before the send, so that even an answer arriving during the call would be accepted.
  waiting_ = true;
  ZPMapSearchClientTurn::send(*search, weakAs<ZPGISNaviSearchTask>(), [&] {
    if (auto transit = std::dynamic_pointer_cast<MapServiceTransitRouteSearchRequest>(request_))
      search->transitRouteSearch(transit);
    else if (auto driving = std::dynamic_pointer_cast<MapServiceDrivingCalRouteSearchRequest>(request_))
      search->drivingCalRouteSearch(driving);
    else if (auto walking = std::dynamic_pointer_cast<MapServiceWalkingRouteSearchRequest>(request_))
      search->walkingRouteSearch(walking);
  });
}

std::optional<Done> ZPGISNaviSearchTask::onRouteSearchDone(const std::shared_ptr<MapServiceRouteSearchBaseRequest>& request,
                                                           const MapServiceRouteSearchResponse& response) {
  // Requests are matched by identity, not content. Clearing the flag before completing makes a
  // second answer to the same request fall through here.
  if (!waiting_ || !request || request != request_) return done;
  waiting_ = false;
  response_ = response;
  complete(std::nullopt);
  return done;
}

// The client's error is handed on unchanged, and response stays empty.
std::optional<Done> ZPGISNaviSearchTask::didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                                          const NSError& error) {
  if (!waiting_ || !request || request != request_) return done;
  waiting_ = false;
  complete(error);
  return done;
}
