/*
 * Runs four map searches along one path: the page's options are read through a small wrapper, a
 * kit request is filled from them, its completion is parked under the request's address, and then
 * the request goes to the client. The client reports back through the delegate methods, which use
 * that same address to recover the completion and call it with a result object. Options lacking a
 * needed point or key are answered with -1 at once, before a client is made or anything is parked;
 * failures after sending are answered with -100.
 */
#include "plugins/location/VNMapSearchAPI.h"

#include "platform/kits/mapservice/MapServiceModelJSON.h"
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/pageengine/VNZeliCallbackUtility.h"
#include "platform/pageengine/WXConvert.h"
#include "plugins/location/ErrorInfoUtility.h"
#include "plugins/location/ZPMapServiceConsent.h"

using json = nlohmann::json;

namespace {
// Options read with the engine's conversions.
struct Options {
  // A reference, not a copy: an Options, and any pointer from point(), is usable only while the
  // caller's json lives.
  const json& o;
  bool has(const char* key) const { return o.is_object() && o.contains(key); }
  std::optional<std::string> text(const char* key) const {
    // The has() check must come first, because the const operator[] of nlohmann::json does not
    // insert a missing key and may not be called for one.
    return has(key) ? WXConvert::NSString(o[key]) : std::nullopt;
  }
  // The fallback covers an absent key only; a value that is present goes through the conversion
  // whatever its type.
  int64_t integer(const char* key, int64_t fallback) const { return has(key) ? WXConvert::NSInteger(o[key]) : fallback; }
  // "point" when it is an object holding both coordinates.
  const json* point() const {
    if (!has("point") || !o["point"].is_object()) return nullptr;
    const json& p = o["point"];
    // Only presence is checked here, not that the two values are numbers.
    return p.contains("longitude") && p.contains("latitude") ? &p : nullptr;
  }
  std::optional<MapServiceGeoPoint> location() const {
    const json* p = point();
    if (!p) return std::nullopt;
    return MapServiceGeoPoint{WXConvert::CGFloat((*p)["latitude"]), WXConvert::CGFloat((*p)["longitude"])};
  }
};

void answer(const VNMapModuleProtocol::Completion& block, const json& result) {
  // A search may be started without a completion; it still runs and its answer goes nowhere.
  if (block) block(result);
}
}  // namespace

MapServiceSearch& VNMapSearchAPI::search() {
  if (!search_) {
    // Consent is declared ahead of the constructor below, so no client exists before it.
    ZPMapServiceConsent::declare(&MapServiceSearch::updatePrivacyShow, &MapServiceSearch::updatePrivacyAgree,
                                 ZPMapServiceConsent::Order::ShowFirst);
    search_ = std::make_shared<MapServiceSearch>();
    // shared_from_this() needs this object to be held by a shared_ptr already. The delegate is
    // handed over weakly because this object owns the client, and a strong reference back would
    // form a cycle.
    search_->setDelegate(std::weak_ptr<MapServiceSearchDelegate>(shared_from_this()));
  }
  return *search_;
}

void VNMapSearchAPI::send(const std::shared_ptr<MapServiceSearchRequest>& request, Pending pending) {
  // Keeping the request alive beside its completion stops its address, the key, from being reused
  // by a later request while this one is pending.
  pending_[request.get()] = {request, std::move(pending)};
}

std::optional<VNMapSearchAPI::Pending> VNMapSearchAPI::take(const MapServiceSearchRequest* request) {
  auto found = pending_.find(request);
  if (found == pending_.end()) return std::nullopt;
  // The entry is moved out and erased before the caller runs the block, so a block that starts
  // another search finds the map in a settled state.
  auto pending = std::move(found->second.second);
  pending_.erase(found);
  return pending;
}

void VNMapSearchAPI::reverseGeocode(const json& options, Completion block) {
  const Options o{options};
  auto location = o.location();
  if (!location) return answer(block, VNZeliCallbackUtility::errorResult(-1));
  auto request = std::make_shared<MapServiceReGeocodeSearchRequest>();
  request->location = *location;
  auto& client = search();
  // Parked before the client is called, so that even an answer arriving during that call would
  // find its entry. The block is moved from here on and must not be used again.
  send(request, {std::move(block)});
  client.reGeocodeSearch(request);
}

void VNMapSearchAPI::poiSearchNearBy(const json& options, Completion block) {
  const Options o{options};
  auto location = o.location();
  auto keywords = o.text("key");
  if (!location || !keywords) return answer(block, VNZeliCallbackUtility::errorResult(-1));
  auto request = std::make_shared<MapServicePOIAroundSearchRequest>();
  request->location = *location;
  request->keywords = keywords;
  request->radius = o.integer("radius", 3000);
  request->page = o.integer("index", 1);
  request->offset = o.integer("offset", 10);
  // Optional fields are set only when the page gave them; otherwise the request keeps its own
  // defaults.
  if (o.has("sortrule")) request->sortrule = o.integer("sortrule", 0);
  if (o.has("city")) request->city = o.text("city");
  if (o.has("types")) request->types = o.text("types");
  auto& client = search();
  // Page size and index are stored with the block because the result reports them.
  send(request, {std::move(block), request->offset, request->page});
  client.POIAroundSearch(request);
}

void VNMapSearchAPI::poiKeywordsSearch(const json& options, Completion block) {
  const Options o{options};
  auto keywords = o.text("key");
  if (!keywords) return answer(block, VNZeliCallbackUtility::errorResult(-1));
  auto request = std::make_shared<MapServicePOIKeywordsSearchRequest>();
  request->keywords = keywords;
  request->cityLimit = o.has("cityLimit") && WXConvert::BOOL(options["cityLimit"]);
  request->page = o.integer("index", 1);
  request->offset = o.integer("offset", 10);
  if (o.has("sortrule")) request->sortrule = o.integer("sortrule", 0);
  if (o.has("city")) request->city = o.text("city");
  if (o.has("types")) request->types = o.text("types");
  // Unlike the nearby search, a point is optional here: without a complete one the location stays
  // empty and the search goes ahead.
  request->location = o.location();
  auto& client = search();
  send(request, {std::move(block), request->offset, request->page});
  client.POIKeywordsSearch(request);
}

void VNMapSearchAPI::inputTipsSearch(const json& options, Completion block) {
  const Options o{options};
  auto keywords = o.text("key");
  if (!keywords) return answer(block, VNZeliCallbackUtility::errorResult(-1));
  auto request = std::make_shared<MapServiceInputTipsSearchRequest>();
  request->keywords = keywords;
  if (o.has("city")) request->city = o.text("city");
  if (o.has("types")) request->types = o.text("types");
  // The two values as the page gave them, longitude first.
  if (const json* p = o.point())
    request->location = WXConvert::NSString((*p)["longitude"]).value_or("") + "," +
                        WXConvert::NSString((*p)["latitude"]).value_or("");
  auto& client = search();
  send(request, {std::move(block)});
  client.inputTipsSearch(request);
}

int64_t VNMapSearchAPI::pageCount(int64_t total, int64_t pageCapacity) {
  // Handled first, as the division below needs a non-zero size.
  if (pageCapacity == 0) return total > 0 ? 1 : 0;
  if (pageCapacity < 0 || total <= 0) return 0;
  // Adding the size less one rounds up: 25 results at 10 a page give 34 / 10 = 3, and 30 give 39 /
  // 10 = 3.
  return (total + pageCapacity - 1) / pageCapacity;
}

std::optional<Done> VNMapSearchAPI::onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request,
                                           const MapServiceReGeocodeSearchResponse& response) {
  auto pending = take(request.get());
  if (!pending) return done;
  if (!response.regeocode) {
    answer(pending->block, VNZeliCallbackUtility::errorResult(-100));
    return done;
  }
  // The coordinates answered are those of the street number, not of the point asked about; without
  // one, a default-constructed number supplies them and the address is still returned.
  const auto number = response.streetNumber.value_or(MapServiceStreetNumber{});
  answer(pending->block, VNZeliCallbackUtility::successResult(
                             {{"address", response.regeocode->formattedAddress.value_or("")},
                              {"latitude", number.location.latitude},
                              {"longitude", number.location.longitude}}));
  return done;
}

std::optional<Done> VNMapSearchAPI::onPOISearchDone(const std::shared_ptr<MapServicePOISearchBaseRequest>& request,
                                     const MapServicePOISearchResponse& response) {
  auto pending = take(request.get());
  if (!pending) return done;
  // Made an array explicitly so that no results give an empty list rather than null.
  json list = json::array();
  for (const auto& poi : response.pois) list.push_back(vn_modelToJSONObject(poi));
  // With 25 matches, a page size of 10 and index 3, a last page of 5 gives totalNumber 25,
  // currentNumber 5, pageNumber 3 and pageIndex 3.
  answer(pending->block, VNZeliCallbackUtility::successResult(
                             {{"totalNumber", response.count},
                              {"currentNumber", static_cast<int64_t>(response.pois.size())},
                              {"pageNumber", pageCount(response.count, pending->pageCapacity)},
                              {"pageIndex", pending->pageIndex},
                              {"poiList", list}}));
  return done;
}

std::optional<Done> VNMapSearchAPI::onInputTipsSearchDone(const std::shared_ptr<MapServiceInputTipsSearchRequest>& request,
                                           const MapServiceInputTipsSearchResponse& response) {
  auto pending = take(request.get());
  if (!pending) return done;
  json tips = json::array();
  for (const auto& tip : response.tips) tips.push_back(vn_modelToJSONObject(tip));
  answer(pending->block, VNZeliCallbackUtility::successResult({{"count", response.count}, {"tips", tips}}));
  return done;
}

std::optional<Done> VNMapSearchAPI::didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request, const NSError& error) {
  // Serves every kind of request, since entries are keyed by the common base pointer.
  auto pending = take(request.get());
  if (!pending) return done;
  const std::string message = VNZeliCallbackUtility::errorMessageWithPluginName(
      "mapSearch", "AmapSDK", error.code, ErrorInfoUtility::errorDescriptionWithCode(error.code));
  answer(pending->block, VNZeliCallbackUtility::errorResult(-100, message));
  return done;
}
