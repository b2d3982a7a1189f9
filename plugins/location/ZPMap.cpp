/*
 * Serves a page's map calls: it makes the map view and the objects for it, measures distances, and
 * looks up addresses and places through the kit's search. Lookups run one at a time. geocode and
 * reverseGeocode fill a ZPMapGeoReq, queue appends it and pump sends the front one; the kit's
 * reply ends in finish, which removes it, answers the page and schedules the next pump. While
 * running_ is true, the front of geoRequests_ is the lookup in progress and sent_ is the kit
 * request its reply must match. The registration at the end ties method names to the C++ methods.
 */
#include "plugins/location/ZPMap.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/location/MKGeometry.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPAMapKey.h"
#include "plugins/location/ZPGISOverlay.h"
#include "plugins/location/ZPGISRoute.h"
#include "plugins/location/ZPGISSearch.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapCircle.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapMarker.h"
#include "plugins/location/ZPMapPolygon.h"
#include "plugins/location/ZPMapPolyline.h"
#include "plugins/location/ZPMapServiceConsent.h"
#include "plugins/location/ZPMapSettings.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

// Gives both kinds of lookup the same answer. The coordinate is passed on as the kit gave it and
// labelled gcj02, the shifted system used by Chinese maps, so a page must convert it before mixing
// it with plain GPS positions.
json answerOf(MapServiceGeoPoint at, const std::string& address) {
  return {{"long", at.longitude}, {"lat", at.latitude}, {"addr", address}, {"type", "gcj02"}};
}
}  // namespace

ZPMap::ZPMap() {
  setContent(VNLocalizable::userLocalizedStringForKey("Gaode Maps"));
  setSdkErrorURL(ZPMapSettings::errorCodeURL());
}

ZPMap::~ZPMap() {
  // Waiting lookups are dropped without an answer. The delegate is cleared as well, so a late
  // reply does not come to this object.
  geoRequests_.clear();
  if (search_) search_->setDelegate({});
}

// Gives the texts for the codes this plugin sends itself: -1 for an argument it cannot use, -3 for
// something it does not offer, -99 for a search that succeeded but found nothing. Other codes go
// to the base class.
std::string ZPMap::errorMsgWithCode(int64_t code) {
  switch (code) {
    case -1: return VNLocalizable::devLocalizedStringForKey("invalid argument");
    case -3: return VNLocalizable::devLocalizedStringForKey("not supported");
    case -99: return VNLocalizable::devLocalizedStringForKey("no result");
    default: return ZPPlugin::errorMsgWithCode(code);
  }
}

std::shared_ptr<ZPMapView> ZPMap::createMapViewWithArgs(const json& args) {
  // The shared pointer must exist before the view is initialised, because
  // ZPMAMapView::initWithFrame hands itself to the kit through selfAs. If initialising fails, the
  // view is released and the caller gets null.
  auto view = std::make_shared<ZPMAMapView>();
  if (!view->initViewWithArray(args)) return nullptr;
  return view;
}

// The type string picks the class, and an unknown one gives null. Each object carries the UUID by
// which the page names it later, for example in ZPMAMapView::addOverlayJS.
std::shared_ptr<NSObject> ZPMap::createOverlayWithUUID(const std::string& uuid, const std::string& type,
                                                       const json& args, const std::string& inWebview) {
  if (type == "search") {
    auto search = ZPGISSearch::initWithUUID(uuid, inWebview);
    search->setJsBridge(weakAs<ZPPlugin>());
    return search;
  }
  if (type == "route") return ZPGISRoute::initWithUUID(uuid, args);
  if (type == "marker") {
    auto frame = JSFrameContext();
    // Having no current frame is not an error: the marker is then made with an empty base URL.
    auto marker = ZPMapMarker::markerWithArray(args, frame ? frame->baseURL() : std::string(), appContext());
    marker->setUUID(uuid);
    marker->setBelongWebview(inWebview);
    // Records the page that made the marker; onAppFrameWillClose compares this id with the closing
    // frame's.
    marker->setCreateWebviewId(inWebview);
    return marker;
  }
  if (type == "circle") return ZPMapCircle::initWithUUID(uuid, args);
  if (type == "polygon") return ZPMapPolygon::initWithUUID(uuid, args);
  if (type == "polyline") return ZPMapPolyline::initWithUUID(uuid, args);
  return nullptr;
}

void ZPMap::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  ZPMapPlugin::onAppFrameWillClose(frame);
  if (!frame) return;
  // Picks the markers this page made that are on no map; one that is on a map is kept, whichever
  // page made it. The UUIDs are gathered first because dropping objects while walking the
  // dictionary could disturb the loop.
  std::vector<std::string> loose;
  for (const auto& entry : nativeOjbectDict().entries())
    if (auto marker = std::dynamic_pointer_cast<ZPMapMarker>(entry.object))
      if (marker->createWebviewId() == frame->frameID() && !marker->belongMapview()) loose.push_back(entry.uuid);
  for (const auto& uuid : loose) dropObject(uuid);
}

// ---- distances --------------------------------------------------------------------------------

void ZPMap::calculateDistance(const ZPMethod& command) {
  // Read before the points are checked, so that the error answer has a callback to go to.
  const std::string callbackId = P::callbackIdValue(command.getArgumentAtIndex(2));
  auto a = ZPMapCoordinate::pointWithJSON(command.getArgumentAtIndex(0));
  auto b = ZPMapCoordinate::pointWithJSON(command.getArgumentAtIndex(1));
  if (!a || !b) return toErrorCallback(callbackId, -1);
  // The MapKit function measures between projected map points, hence the conversion of both
  // coordinates. The answer is in metres: two points one degree of latitude apart give roughly
  // 111000.
  toSucessCallback(callbackId, MKMetersBetweenMapPoints(MKMapPointForCoordinate(a->point2CLCoordinate()),
                                                        MKMapPointForCoordinate(b->point2CLCoordinate())));
}

void ZPMap::calculateArea(const ZPMethod& command) {
  // Answers at once with -3, so the page's callback still runs. The callback id is the second
  // argument here but the third in convertCoordinates.
  toErrorCallback(P::callbackIdValue(command.getArgumentAtIndex(1)), -3);
}

void ZPMap::convertCoordinates(const ZPMethod& command) {
  toErrorCallback(P::callbackIdValue(command.getArgumentAtIndex(2)), -3);
}

// ---- geocoding --------------------------------------------------------------------------------

void ZPMap::geocode(const ZPMethod& command) {
  const std::string callbackId = P::callbackIdValue(command.getArgumentAtIndex(2));
  const std::string address = P::getStringValue(command.getArgumentAtIndex(0), "");
  // The empty string is also the default for an address that cannot be read, so both cases end
  // here without a search.
  if (address.empty()) return toErrorCallback(callbackId, -1);
  ZPMapGeoReq request;
  request.reqType = 0;
  request.address = address;
  request.city = P::getStringValueInDict(command.getArgumentAtIndex(1), "city", "");
  request.callbackId = callbackId;
  // Kept with the request because another page may be current when the reply arrives; answerIn
  // uses it to find the asker.
  request.webviewId = JSFrameContextID();
  queue(std::move(request));
}

void ZPMap::reverseGeocode(const ZPMethod& command) {
  const std::string callbackId = P::callbackIdValue(command.getArgumentAtIndex(2));
  auto point = ZPMapCoordinate::pointWithJSON(command.getArgumentAtIndex(0));
  if (!point) return toErrorCallback(callbackId, -1);
  const auto& options = command.getArgumentAtIndex(1);
  // Only gcj02 is accepted, in upper or lower case, and it is assumed when coordType is missing:
  // "GCJ02" passes, while "wgs84" is answered with -3. Options that are not an object skip the
  // test.
  if (options.is_object() && lowercaseString(P::getStringValueInDict(options, "coordType", "gcj02")) != "gcj02")
    return toErrorCallback(callbackId, -3);
  ZPMapGeoReq request;
  request.reqType = 1;
  request.coordinate2D = point->point2CLCoordinate();
  request.callbackId = callbackId;
  request.webviewId = JSFrameContextID();
  queue(std::move(request));
}

// The request goes out at once when nothing is running; otherwise it waits until finish has dealt
// with those ahead of it.
void ZPMap::queue(ZPMapGeoReq request) {
  geoRequests_.push_back(std::move(request));
  pump();
}

void ZPMap::pump() {
  // One lookup at a time: the reply handlers answer the front of the queue, so a second search
  // sent now could be answered to the wrong page.
  if (running_) return;
  if (geoRequests_.empty()) {
    // With nothing left to do the search object is let go, its delegate first. The next lookup
    // makes a new one.
    if (search_) search_->setDelegate({});
    search_.reset();
    return;
  }
  const ZPMapGeoReq& next = geoRequests_.front();
  if (!search_) {
    // The key and the privacy consent are settled before the search object is made, and again each
    // time a new one is needed.
    ZPAMapKey::verify();
    ZPMapServiceConsent::declare(&MapServiceSearch::updatePrivacyShow, &MapServiceSearch::updatePrivacyAgree,
                                 ZPMapServiceConsent::Order::ShowFirst);
    search_ = std::make_shared<MapServiceSearch>();
    search_->setDelegate(weakAs<ZPMap>());
  }
  // Set before the search call, as sent_ is below. If the kit replied within the call, finish
  // would clear both; setting them afterwards would leave running_ true for good and block the
  // queue. For the same reason next must not be used after the call, since finish removes the
  // entry it refers to.
  running_ = true;
  if (next.reqType == 1) {
    auto request = std::make_shared<MapServiceReGeocodeSearchRequest>();
    request->location = {next.coordinate2D.latitude, next.coordinate2D.longitude};
    sent_ = request;
    search_->reGeocodeSearch(request);
  } else {
    auto request = std::make_shared<MapServiceGeocodeSearchRequest>();
    request->address = next.address;
    // Without a city the request keeps its own default, so the search is not narrowed by an empty
    // name.
    if (!next.city.empty()) request->city = next.city;
    sent_ = request;
    search_->geocodeSearch(request);
  }
}

void ZPMap::answerIn(const std::string& webviewId, const std::function<void()>& answer) {
  // The one plugin object serves every page: the answer goes to the page that asked.
  auto app = appContext();
  auto asking = app ? app->frameWithId(webviewId) : nullptr;
  // The page has closed since it asked, so nobody is left to answer; finish still moves the queue
  // on.
  if (!asking) return;
  auto current = JSFrameContext();
  setJSFrameContext(asking);
  answer();
  // Puts the earlier frame back, so that code running after the answer does not act in the asking
  // page's name.
  setJSFrameContext(current);
}

void ZPMap::finish(const std::function<void(const std::string& callbackId)>& answer) {
  if (geoRequests_.empty()) return;
  // Copied, not referenced, because the next line destroys the queue's entry while its ids are
  // still needed.
  const ZPMapGeoReq request = geoRequests_.front();
  geoRequests_.pop_front();
  // The state is cleared before the answer goes out. If answering leads to a new lookup, queue
  // finds the plugin idle and sends it, and the pump posted below then sees running_ and returns.
  running_ = false;
  sent_.reset();
  answerIn(request.webviewId, [&] { answer(request.callbackId); });
  // Posted instead of called, because pump may release search_ while the kit is still inside the
  // callback that led here. The weak pointer covers the plugin going away before the block runs.
  DispatchQueue::main()->async([weak = weakAs<ZPMap>()] {
    if (auto self = weak.lock()) self->pump();
  });
}

std::optional<Done> ZPMap::onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& request,
                                               const MapServiceGeocodeSearchResponse& response) {
  // A reply to anything but the current request is ignored. After finish has run sent_ is null, so
  // a second reply to the same request is dropped too and cannot use up the next entry in the
  // queue.
  if (request != sent_) return done;
  finish([&](const std::string& callbackId) {
    // An empty list is a finished search without a match, hence -99 and not an SDK error. Of
    // several matches, the page gets the first.
    if (response.geocodes.empty()) return toErrorCallback(callbackId, -99);
    const auto& first = response.geocodes.front();
    toSucessCallback(callbackId, answerOf(first.location, first.formattedAddress));
  });
  return done;
}

std::optional<Done> ZPMap::onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>& request,
                                                 const MapServiceReGeocodeSearchResponse& response) {
  if (request != sent_) return done;
  finish([&](const std::string& callbackId) {
    if (!response.regeocode) return toErrorCallback(callbackId, -99);
    // The position answered is that of the street number, not the coordinate the page sent.
    // Without a street number a default one supplies the position, and the address is still given.
    const auto number = response.streetNumber.value_or(MapServiceStreetNumber{});
    toSucessCallback(callbackId, answerOf(number.location, response.regeocode->formattedAddress.value_or("")));
  });
  return done;
}

std::optional<Done> ZPMap::didFailWithError(const std::shared_ptr<MapServiceSearchRequest>& request,
                                                const NSError& error) {
  if (request != sent_) return done;
  // A failure also goes through finish, so the lookups behind it are still sent. The kit's code is
  // wrapped in ZPSDKError, which keeps it apart from this plugin's own codes.
  finish([&](const std::string& callbackId) {
    toErrorCallback(callbackId, ZPSDKError{error.code}, error.localizedDescription());
  });
  return done;
}

// Ties names to methods at run time. The compiler checks the method pointers but not the strings,
// so a misspelt name, or one without its final colon, still builds and fails only when it is
// looked up.
void registerZPMap(ClassTable& table) {
  registerZPMapPlugin(table);
  registerZPGISSearch(table);
  registerZPGISOverlay(table);
  registerZPMapMarker(table);
  using M = ZPMap;
  table.add<ZPMap>("ZPMap", "ZPMapPlugin")
      .method("calculateDistance:", &M::calculateDistance)
      .method("calculateArea:", &M::calculateArea)
      .method("convertCoordinates:", &M::convertCoordinates)
      .method("geocode:", &M::geocode)
      .method("reverseGeocode:", &M::reverseGeocode);
  // Holds the view methods that do not depend on the kit; the ZPMAMapView entry names this class
  // as its parent and adds its own.
  table.add<ZPMapView>("ZPMapView", "QLRNView")
      .method("setZoomJS:", &ZPMapView::setZoomJS)
      .method("setCenterJS:", &ZPMapView::setCenterJS)
      .method("centerAndZoomJS:", &ZPMapView::centerAndZoomJS)
      .method("getCurrentCenterJS:", &ZPMapView::getCurrentCenterJS)
      .method("getUserLocationJS:", &ZPMapView::getUserLocationJS)
      .method("showJS:", &ZPMapView::showJS)
      .method("hideJS:", &ZPMapView::hideJS)
      .method("resizeJS:", &ZPMapView::resizeJS)
      .method("showZoomControlsJS:", &ZPMapView::showZoomControlsJS)
      .method("setStyles:", &ZPMapView::setStyles);
  using A = ZPMAMapView;
  table.add<ZPMAMapView>("ZPMAMapView", "ZPMapView")
      .method("setMapTypeJS:", &A::setMapTypeJS)
      .method("showUserLocationJS:", &A::showUserLocationJS)
      .method("setTrafficJS:", &A::setTrafficJS)
      .method("addOverlayJS:", &A::addOverlayJS)
      .method("removeOverlayJS:", &A::removeOverlayJS)
      .method("clearOverlaysJS:", &A::clearOverlaysJS)
      .method("resetJS:", &A::resetJS)
      .method("getBoundsJS:", &A::getBoundsJS);
  using O = ZPMapOverlay;
  // Styling and visibility are registered once for every shape. The circle, polygon and polyline
  // entries name this class as their parent and add just the setters for their geometry.
  table.add<ZPMapOverlay>("ZPMapOverlay")
      .method("setFillColorJS:", &O::setFillColorJS)
      .method("setFillOpacityJS:", &O::setFillOpacityJS)
      .method("setStrokeColorJS:", &O::setStrokeColorJS)
      .method("setStrokeOpacityJS:", &O::setStrokeOpacityJS)
      .method("setLineWidthJS:", &O::setLineWidthJS)
      .method("showJS:", &O::showJS)
      .method("hideJS:", &O::hideJS);
  table.add<ZPMapCircle>("ZPMapCircle", "ZPMapOverlay")
      .method("setCenterJS:", &ZPMapCircle::setCenterJS)
      .method("setRadiusJS:", &ZPMapCircle::setRadiusJS);
  table.add<ZPMapPolygon>("ZPMapPolygon", "ZPMapOverlay").method("setPathJS:", &ZPMapPolygon::setPathJS);
  table.add<ZPMapPolyline>("ZPMapPolyline", "ZPMapOverlay").method("setPathJS:", &ZPMapPolyline::setPathJS);
}
