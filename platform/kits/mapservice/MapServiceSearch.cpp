/*
 * Turns each search call into a JSON log record and one later call to the delegate. The public
 * methods build the record and hand it, with a closure that knows the matching service lookup and
 * delegate method, to a shared helper that logs it, checks consent and queues the delivery; route
 * searches pass through one more common step that checks both ends. The record is taken at the
 * call, but the lookup runs at delivery and reads the shared request object as it is then.
 */
#include "platform/kits/mapservice/MapServiceSearch.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"

using json = nlohmann::json;

namespace {
// An absent value is logged as null, so the key stays in the record and differs from an empty
// text.
json optionalText(const std::optional<std::string>& t) { return t ? json(*t) : json(); }
json optionalPoint(const std::optional<MapServiceGeoPoint>& p) {
  return p ? json{{"latitude", p->latitude}, {"longitude", p->longitude}} : json();
}
// Takes the common base, so all three route kinds log their ends alike; callers add their own keys
// to the result.
json routeFields(const char* kind, const MapServiceRouteSearchBaseRequest& r) {
  return {{"kind", kind}, {"origin", optionalPoint(r.origin)}, {"destination", optionalPoint(r.destination)}};
}

json baseFields(const char* kind, const MapServicePOISearchBaseRequest& r) {
  return {{"kind", kind}, {"types", optionalText(r.types)}, {"sortrule", r.sortrule}, {"offset", r.offset},
          {"page", r.page}, {"city", optionalText(r.city)}};
}

// Logs the request and answers it on a later turn: the failure, nothing, or `answer`.
template <class Request, class Answer>
void serve(const std::weak_ptr<MapServiceSearchDelegate>& delegate, const std::shared_ptr<Request>& request,
           json logged, Answer answer) {
  // Logging comes before the consent check, so a refused request is recorded too, and its refusal
  // still waits out the outcome's delay.
  auto outcome = MapServiceSearchService::shared().receive(std::move(logged));
  // Consent is read when the request is sent, so granting it before the delivery does not rescue
  // the request. The refusal replaces any failure the service had set.
  if (!MapServicePrivacy::shared().serviceAllowed(MapServiceKitClass::Search))
    outcome.failure = NSError::make(MapServiceSearch::kErrorDomain, MapServiceSearch::kPrivacyRefusedCode,
                                    MapServiceSearch::kPrivacyRefusedText);
  // Captures the delegate and the request but not the client, so an answer still arrives if the
  // client is destroyed first. The strong pointer keeps the request alive until then.
  auto deliver = [delegate, request, outcome, answer] {
    // The locked pointer keeps the delegate alive through the call; if it is already gone, the
    // answer is dropped and no lookup is made.
    auto target = delegate.lock();
    if (!target) return;
    // A failure wins over both an empty result and a real answer, so the closure never has to deal
    // with it.
    if (outcome.failure) {
      target->didFailWithError(request, *outcome.failure);
      return;
    }
    answer(*target, outcome.nothing);
  };
  // Even without a delay the delivery is queued, so the delegate is not called back from inside
  // the search method.
  if (outcome.delay > 0) DispatchQueue::main()->asyncAfter(outcome.delay, std::move(deliver));
  else DispatchQueue::main()->async(std::move(deliver));
}
}  // namespace

// Paired with the destructor's call, so the service can follow which clients come and go.
MapServiceSearch::MapServiceSearch() { MapServiceSearchService::shared().clientMade(); }

MapServiceSearch::~MapServiceSearch() { MapServiceSearchService::shared().clientDropped(); }

void MapServiceSearch::updatePrivacyShow(int64_t showStatus, int64_t privacyInfo) {
  MapServicePrivacy::shared().updatePrivacyShow(MapServiceKitClass::Search, showStatus, privacyInfo);
}

void MapServiceSearch::updatePrivacyAgree(int64_t agreeStatus) {
  MapServicePrivacy::shared().updatePrivacyAgree(MapServiceKitClass::Search, agreeStatus);
}

// A null request returns before anything is logged or queued, so the delegate hears nothing; the
// other searches do the same.
void MapServiceSearch::geocodeSearch(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request) {
  if (!request) return;
  json logged = {{"kind", "geocode"}, {"address", request->address}, {"city", optionalText(request->city)}};
  // When the service is to find nothing, the lookup is skipped and the delegate gets a default
  // response through its normal method, not an error.
  serve(delegate_, request, logged, [request](MapServiceSearchDelegate& d, bool nothing) {
    d.onGeocodeSearchDone(request, nothing ? MapServiceGeocodeSearchResponse{}
                                           : MapServiceSearchService::shared().geocode(*request));
  });
}

void MapServiceSearch::reGeocodeSearch(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request) {
  if (!request) return;
  json logged = {{"kind", "reGeocode"}, {"location", optionalPoint(request->location)}};
  serve(delegate_, request, logged, [request](MapServiceSearchDelegate& d, bool nothing) {
    d.onReGeocodeSearchDone(request, nothing ? MapServiceReGeocodeSearchResponse{}
                                             : MapServiceSearchService::shared().reGeocode(*request));
  });
}

void MapServiceSearch::POIAroundSearch(const std::shared_ptr<MapServicePOIAroundSearchRequest>& request) {
  if (!request) return;
  json logged = baseFields("poiAround", *request);
  logged["keywords"] = optionalText(request->keywords);
  logged["location"] = optionalPoint(request->location);
  logged["radius"] = request->radius;
  // The delegate method takes the base type while the lookup needs the full one, so the closure
  // keeps two pointers to the same object.
  std::shared_ptr<MapServicePOISearchBaseRequest> base = request;
  serve(delegate_, request, logged, [request, base](MapServiceSearchDelegate& d, bool nothing) {
    d.onPOISearchDone(base, nothing ? MapServicePOISearchResponse{} : MapServiceSearchService::shared().aroundSearch(*request));
  });
}

void MapServiceSearch::POIKeywordsSearch(const std::shared_ptr<MapServicePOIKeywordsSearchRequest>& request) {
  if (!request) return;
  json logged = baseFields("poiKeywords", *request);
  logged["keywords"] = optionalText(request->keywords);
  logged["location"] = optionalPoint(request->location);
  logged["cityLimit"] = request->cityLimit;
  std::shared_ptr<MapServicePOISearchBaseRequest> base = request;
  serve(delegate_, request, logged, [request, base](MapServiceSearchDelegate& d, bool nothing) {
    d.onPOISearchDone(base,
                      nothing ? MapServicePOISearchResponse{} : MapServiceSearchService::shared().keywordsSearch(*request));
  });
}

void MapServiceSearch::POIPolygonSearch(const std::shared_ptr<MapServicePOIPolygonSearchRequest>& request) {
  if (!request) return;
  json logged = baseFields("poiPolygon", *request);
  logged["keywords"] = optionalText(request->keywords);
  // Starting from an explicit array makes an empty polygon log as [] and not as null.
  json polygon = json::array();
  for (const auto& p : request->polygon) polygon.push_back(optionalPoint(p));
  logged["polygon"] = polygon;
  std::shared_ptr<MapServicePOISearchBaseRequest> base = request;
  serve(delegate_, request, logged, [request, base](MapServiceSearchDelegate& d, bool nothing) {
    d.onPOISearchDone(base,
                      nothing ? MapServicePOISearchResponse{} : MapServiceSearchService::shared().polygonSearch(*request));
  });
}

// The location here is a text, not a coordinate pair, so it is logged with optionalText.
void MapServiceSearch::inputTipsSearch(const std::shared_ptr<MapServiceInputTipsSearchRequest>& request) {
  if (!request) return;
  json logged = {{"kind", "inputTips"}, {"keywords", optionalText(request->keywords)}, {"city", optionalText(request->city)},
                 {"types", optionalText(request->types)}, {"location", optionalText(request->location)}};
  serve(delegate_, request, logged, [request](MapServiceSearchDelegate& d, bool nothing) {
    d.onInputTipsSearchDone(request, nothing ? MapServiceInputTipsSearchResponse{}
                                             : MapServiceSearchService::shared().inputTips(*request));
  });
}

// A route request needs both ends; without them the service refuses it as its web API does.
template <class Request>
void MapServiceSearch::routeSearch(const std::shared_ptr<Request>& request, nlohmann::json logged,
                                   MapServiceRouteSearchResponse (MapServiceSearchService::*plan)(const Request&) const) {
  if (!request) return;
  std::shared_ptr<MapServiceRouteSearchBaseRequest> base = request;
  // Judged at the call, like the log record, and carried to the delivery.
  const bool complete = request->origin && request->destination;
  serve(delegate_, request, std::move(logged), [request, base, complete, plan](MapServiceSearchDelegate& d, bool nothing) {
    // The check sits inside the closure, so an incomplete request is still logged and a consent
    // refusal or set failure is reported ahead of it. It comes before the empty result, so missing
    // ends are an error even when nothing is to be found.
    if (!complete) {
      d.didFailWithError(base, NSError::make(kErrorDomain, kMissingParameterCode, kMissingParameterText));
      return;
    }
    // The member pointer picks the planner for this request type; the parentheses are needed
    // because the call binds tighter than .*.
    d.onRouteSearchDone(base, nothing ? MapServiceRouteSearchResponse{} : (MapServiceSearchService::shared().*plan)(*request));
  });
}

void MapServiceSearch::drivingCalRouteSearch(const std::shared_ptr<MapServiceDrivingCalRouteSearchRequest>& request) {
  // Needed although routeSearch checks again, because routeFields dereferences the request first.
  if (!request) return;
  json logged = routeFields("driving", *request);
  logged["strategy"] = request->strategy;
  routeSearch(request, logged, &MapServiceSearchService::driving);
}

void MapServiceSearch::walkingRouteSearch(const std::shared_ptr<MapServiceWalkingRouteSearchRequest>& request) {
  if (!request) return;
  routeSearch(request, routeFields("walking", *request), &MapServiceSearchService::walking);
}

void MapServiceSearch::transitRouteSearch(const std::shared_ptr<MapServiceTransitRouteSearchRequest>& request) {
  if (!request) return;
  json logged = routeFields("transit", *request);
  logged["strategy"] = request->strategy;
  // The city is a plain string here, so an unset one is logged as an empty text and not as null.
  logged["city"] = request->city;
  routeSearch(request, logged, &MapServiceSearchService::transit);
}
