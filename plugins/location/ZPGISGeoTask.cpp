/*
 * Resolves a place to a geo point, either by a geocode search for text or directly from JSON
 * coordinates, and then ends the step. Search callbacks are matched against the one request kept
 * here, and both outcomes clear it before completing.
 */
#include "plugins/location/ZPGISGeoTask.h"

#include "platform/kits/mapservice/MapServiceSearch.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapSearchClientTurn.h"

void ZPGISGeoTask::mainInContext(const std::shared_ptr<XTaskExecute>& context, Result result) {
  XTask::mainInContext(context, std::move(result));
  auto search = search_.lock();
  if (place_.is_string() && search) {
    auto request = std::make_shared<MapServiceGeocodeSearchRequest>();
    request->address = place_.get<std::string>();
    request->city = city_;
    // Kept before sending, so that even an answer arriving during the send finds its request.
    sent_ = request;
    ZPMapSearchClientTurn::send(*search, weakAs<ZPGISGeoTask>(), [&] { search->geocodeSearch(request); });
    return;
  }
  if (const auto point = ZPMapCoordinate::pointWithJSON(place_)) geocode_ = MapServiceGeoPoint{point->latitude, point->longitude};
  complete(std::nullopt);
}

std::optional<Done> ZPGISGeoTask::onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request,
                                                      const MapServiceGeocodeSearchResponse& response) {
  // Matched by pointer, so answers to requests this step did not send, or has already handled, are
  // ignored.
  if (!request || request != sent_) return done;
  sent_.reset();
  search_.reset();
  if (response.geocodes.empty()) {
    complete(NSError::make(kErrorDomain, kNotFoundCode, "No place found for the address"));
    return done;
  }
  geocode_ = response.geocodes.front().location;
  complete(std::nullopt);
  return done;
}

std::optional<Done> ZPGISGeoTask::didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                                   const NSError& error) {
  if (!request || request != sent_) return done;
  // Cleared before complete(), which can start the next step or end the runner; a repeated
  // callback then no longer matches and cannot complete twice.
  sent_.reset();
  search_.reset();
  complete(error);
  return done;
}
