#include "platform/kits/mapservice/MapServiceSearch.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"

using json = nlohmann::json;

namespace {
json optionalText(const std::optional<std::string>& t) { return t ? json(*t) : json(); }
json optionalPoint(const std::optional<MapServiceGeoPoint>& p) {
  return p ? json{{"latitude", p->latitude}, {"longitude", p->longitude}} : json();
}
json baseFields(const char* kind, const MapServicePOISearchBaseRequest& r) {
  return {{"kind", kind}, {"types", optionalText(r.types)}, {"sortrule", r.sortrule}, {"offset", r.offset},
          {"page", r.page}, {"city", optionalText(r.city)}};
}

// Logs the request and answers it on a later turn: the failure, nothing, or `answer`.
template <class Request, class Answer>
void serve(const std::weak_ptr<MapServiceSearchDelegate>& delegate, const std::shared_ptr<Request>& request,
           json logged, Answer answer) {
  auto outcome = MapServiceSearchService::shared().receive(std::move(logged));
  if (!MapServicePrivacy::shared().serviceAllowed(MapServiceKitClass::Search))
    outcome.failure = NSError::make(MapServiceSearch::kErrorDomain, MapServiceSearch::kPrivacyRefusedCode,
                                    MapServiceSearch::kPrivacyRefusedText);
  DispatchQueue::main()->async([delegate, request, outcome, answer] {
    auto target = delegate.lock();
    if (!target) return;
    if (outcome.failure) {
      target->didFailWithError(request, *outcome.failure);
      return;
    }
    answer(*target, outcome.nothing);
  });
}
}  // namespace

MapServiceSearch::MapServiceSearch() { MapServiceSearchService::shared().clientMade(); }

MapServiceSearch::~MapServiceSearch() { MapServiceSearchService::shared().clientDropped(); }

void MapServiceSearch::updatePrivacyShow(int64_t showStatus, int64_t privacyInfo) {
  MapServicePrivacy::shared().updatePrivacyShow(MapServiceKitClass::Search, showStatus, privacyInfo);
}

void MapServiceSearch::updatePrivacyAgree(int64_t agreeStatus) {
  MapServicePrivacy::shared().updatePrivacyAgree(MapServiceKitClass::Search, agreeStatus);
}

void MapServiceSearch::geocodeSearch(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request) {
  if (!request) return;
  json logged = {{"kind", "geocode"}, {"address", request->address}, {"city", optionalText(request->city)}};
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
  json polygon = json::array();
  for (const auto& p : request->polygon) polygon.push_back(optionalPoint(p));
  logged["polygon"] = polygon;
  std::shared_ptr<MapServicePOISearchBaseRequest> base = request;
  serve(delegate_, request, logged, [request, base](MapServiceSearchDelegate& d, bool nothing) {
    d.onPOISearchDone(base,
                      nothing ? MapServicePOISearchResponse{} : MapServiceSearchService::shared().polygonSearch(*request));
  });
}

void MapServiceSearch::inputTipsSearch(const std::shared_ptr<MapServiceInputTipsSearchRequest>& request) {
  if (!request) return;
  json logged = {{"kind", "inputTips"}, {"keywords", optionalText(request->keywords)}, {"city", optionalText(request->city)},
                 {"types", optionalText(request->types)}, {"location", optionalText(request->location)}};
  serve(delegate_, request, logged, [request](MapServiceSearchDelegate& d, bool nothing) {
    d.onInputTipsSearchDone(request, nothing ? MapServiceInputTipsSearchResponse{}
                                             : MapServiceSearchService::shared().inputTips(*request));
  });
}
