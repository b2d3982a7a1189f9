/*
 * Carries the part of a map view that does not depend on the map kit: its frame and options, the
 * page-callable methods, the events sent back and the zoom control. Page calls arrive as JSON
 * arrays, and unusable arguments mostly leave the view as it is. Answers and events leave as
 * scripts through the plugin bridge, with texts escaped on the way. Clicks and region changes go
 * to the pages registered through addEvtCallbackId, while a location request is answered to the
 * page that made it, at once if a position is known and otherwise on the next update or failure.
 */
#include "plugins/location/ZPMapView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/location/MKMapItem.h"
#include "platform/ui/UIApplication.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapPlugin.h"
#include "plugins/location/ZPMapScript.h"
#include "plugins/location/ZPMapSettings.h"
#include "plugins/location/ZPMapZoomControlView.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

// Both answers share one shape: longitude before latitude, then the callback id. State 0 marks a
// position; state -1 goes with the point 0,0, which is only a filler.
constexpr const char* kLocationKnown =
    "var point = new vexo.maps.Point(%f,%f);            var args = {'state':0, 'point':point};            "
    "vexo.maps.__bridge__.execCallback('%@', args);";
constexpr const char* kLocationFailed =
    "var point = new vexo.maps.Point(%f,%f);            var args = {'state':-1, 'point':point};            "
    "vexo.maps.__bridge__.execCallback('%@', args);";

bool isNumber(const json& v) { return P::isNumber(v); }
}  // namespace

ZPMapView::~ZPMapView() = default;

bool ZPMapView::initViewWithArray(const json& args) {
  if (!args.is_array()) return false;
  json options = P::at(args, 0);
  if (options.is_object() && !options.contains("position")) options["position"] = "static";
  CGRect frame{};
  // With a single entry the frame comes from the options. Otherwise the four entries after the
  // options give it: [{}, 0, 0, 300, 400] makes a frame of 300 by 400 at the origin.
  if (args.size() < 2) {
    frame = {P::getFloatValueInDict(options, "left", 0), P::getFloatValueInDict(options, "top", 0),
             P::getFloatValueInDict(options, "width", 0), P::getFloatValueInDict(options, "height", 0)};
  } else {
    const char* keys[] = {"left", "top", "width", "height"};
    double values[4];
    for (size_t i = 0; i < 4; ++i) {
      values[i] = P::getFloatValue(P::at(args, i + 1), 0);
      // Positional numbers are copied into the options, where setStyles later starts from. An
      // option the page gave itself keeps its value there, though the frame uses the positional
      // one.
      if (options.is_object() && !options.contains(keys[i])) options[keys[i]] = values[i];
    }
    frame = {values[0], values[1], values[2], values[3]};
  }
  initWithFrame(frame, options);
  return true;
}

void ZPMapView::initWithFrame(const CGRect& frame, const json& params) {
  QLRNView::initWithFrame(frame, params, nullptr);
}

// Keeps a page's zoom within 3 to 19: 1 becomes 3 and 25 becomes 19.
int64_t ZPMapView::MapToolFitZoom(int64_t zoom) { return std::clamp<int64_t>(zoom, 3, 19); }

void ZPMapView::setJsBridge(const std::shared_ptr<ZPMapPlugin>& plugin) { jsBridge_ = plugin; }

void ZPMapView::addEvtCallbackId(const std::string& webviewId) {
  // Each page is listed once, however often it registers, so it gets an event once.
  if (std::find(onEventWebviewIds_.begin(), onEventWebviewIds_.end(), webviewId) == onEventWebviewIds_.end())
    onEventWebviewIds_.push_back(webviewId);
}

// ---- events and answers -----------------------------------------------------------------------

void ZPMapView::sendEvent(const std::string& script) const {
  auto bridge = jsBridge();
  // Without a bridge the event is dropped, not kept for later.
  if (!bridge) return;
  for (const auto& id : onEventWebviewIds_) bridge->asyncWriteJavascript(script, id);
}

std::pair<CLLocationCoordinate2D, CLLocationCoordinate2D> ZPMapView::cornerCoordinates() const {
  const CGRect b = bounds();
  // View coordinates grow downwards, so the top right corner is (width, 0) and the bottom left is
  // (0, height). The caller unpacks the pair as northeast, then southwest.
  return {convertPointToCoordinate({b.size.width, 0}, this), convertPointToCoordinate({0, b.size.height}, this)};
}

void ZPMapView::mapViewOnClicked(CLLocationCoordinate2D c) {
  // The UUID is the callback id on the page's side, so a view without one has nobody to tell.
  if (!UUID_) return;
  sendEvent(ZPMapScript::format(
      "var args = new vexo.maps.Point(%f,%f);    vexo.maps.__bridge__.execCallback('%@', "
      "{callbackType:'click',payload:args});",
      c.longitude, c.latitude, ZPMapScript::quoted(*UUID_)));
}

void ZPMapView::mapViewRegionDidChange() {
  // Comes before the UUID check, so the control follows the map even when no event can be sent.
  if (zoomControl_) zoomControl_->setValue(static_cast<double>(zoomLevel()));
  if (!UUID_) return;
  const auto center = centerCoordinate();
  const auto [ne, sw] = cornerCoordinates();
  // Arguments are matched by position: the id, the zoom, then longitude before latitude for the
  // centre and both corners.
  sendEvent(ZPMapScript::format(
      "vexo.maps.__bridge__.execCallback('%@', {callbackType:'change',zoom:%d,center:{long:%f,lat:%f},"
      "northease:{long:%f,lat:%f},southwest:{long:%f,lat:%f}});",
      ZPMapScript::quoted(*UUID_), zoomLevel(), center.longitude, center.latitude, ne.longitude, ne.latitude,
      sw.longitude, sw.latitude));
}

// A null location means failure and selects the script with state -1.
void ZPMapView::answerLocation(const std::string& callbackId, const std::string& webviewId, const CLLocation* location) {
  auto bridge = jsBridge();
  if (!bridge) return;
  const std::string script =
      location ? ZPMapScript::format(kLocationKnown, location->coordinate().longitude, location->coordinate().latitude,
                                     ZPMapScript::quoted(callbackId))
               : ZPMapScript::format(kLocationFailed, 0.0, 0.0, ZPMapScript::quoted(callbackId));
  bridge->asyncWriteJavascript(script, webviewId);
}

// Every update that carries a location is recorded, so that a later request made while
// nothing is pending is answered with the latest position, not the one of the last answer.
void ZPMapView::mapViewDidUpdateUserLocation(const ZPMapUserLocation& userLocation, bool) {
  // An update without a location answers nobody; the waiting requests stay for the next one.
  if (!userLocation.location) return;
  userLocation_ = userLocation;
  // The list is taken over before answering, so each request is answered once and one added
  // meanwhile waits for the next update. The clear() matters because a moved-from container has no
  // specified content.
  auto pending = std::move(jsCallbackIdDict_);
  jsCallbackIdDict_.clear();
  for (const auto& [callbackId, webviewId] : pending) answerLocation(callbackId, webviewId, userLocation.location.get());
}

void ZPMapView::mapViewDidFailToLocateUserWithError(const NSError&) {
  // A failure answers the waiting requests but leaves the recorded position alone, so later
  // requests can still be answered from it.
  auto pending = std::move(jsCallbackIdDict_);
  jsCallbackIdDict_.clear();
  for (const auto& [callbackId, webviewId] : pending) answerLocation(callbackId, webviewId, nullptr);
}

// ---- page methods -----------------------------------------------------------------------------

ZPSyncResult ZPMapView::setZoomJS(const json& args) {
  const auto& zoom = P::at(args, 0);
  if (!isNumber(zoom)) return std::nullopt;
  setZoomLevel(MapToolFitZoom(P::getIntValue(zoom, 0)));
  // Reads the level back from the map, so the control shows what the map took, not what the page
  // asked for.
  if (zoomControl_) zoomControl_->setValue(static_cast<double>(zoomLevel()));
  return std::nullopt;
}

ZPSyncResult ZPMapView::setCenterJS(const json& args) {
  if (auto point = ZPMapCoordinate::pointWithJSON(P::at(args, 0))) setCenterCoordinate(point->point2CLCoordinate(), true);
  return std::nullopt;
}

ZPSyncResult ZPMapView::centerAndZoomJS(const json& args) {
  auto point = ZPMapCoordinate::pointWithJSON(P::at(args, 0));
  // Both arguments are checked before either is applied, so a bad zoom does not leave the map
  // moved but not zoomed.
  if (!point || !isNumber(P::at(args, 1))) return std::nullopt;
  // Goes through setZoomJS to share its limits and the control's update: a zoom of 25 arrives as
  // 19.
  setZoomJS(json::array({P::at(args, 1)}));
  setCenterCoordinate(point->point2CLCoordinate(), true);
  return std::nullopt;
}

ZPSyncResult ZPMapView::getCurrentCenterJS(const json& args) {
  const auto& callbackId = P::at(args, 0);
  auto bridge = jsBridge();
  if (!callbackId.is_string() || !bridge) return std::nullopt;
  const auto c = centerCoordinate();
  bridge->asyncWriteJavascript(ZPMapScript::format(
      " var point = new vexo.maps.Point(%f,%f);        var args = {'state':0, 'point':point};        "
      "vexo.maps.__bridge__.execCallback('%@', args);",
      c.longitude, c.latitude, ZPMapScript::quoted(callbackId.get<std::string>())));
  return std::nullopt;
}

ZPSyncResult ZPMapView::getUserLocationJS(const json& args) {
  const auto& callbackId = P::at(args, 0);
  auto bridge = jsBridge();
  if (!callbackId.is_string() || !bridge) return std::nullopt;
  // The calling page, not the page the slot names: a page cannot answer into another.
  const std::string webviewId = bridge->JSFrameContextID();
  // Switched on before the position is looked at, since a request that has to wait depends on the
  // updates this starts.
  if (!showsUserLocation()) setShowsUserLocation(true);
  if (userLocation_.location) {
    answerLocation(callbackId.get<std::string>(), webviewId, userLocation_.location.get());
    return std::nullopt;
  }
  auto& pending = jsCallbackIdDict_;
  // A callback id already waiting is pointed at the latest calling page instead of being queued
  // twice, so one update gives it one answer.
  auto same = std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == callbackId; });
  if (same != pending.end()) same->second = webviewId;
  else pending.emplace_back(callbackId.get<std::string>(), webviewId);
  return std::nullopt;
}

ZPSyncResult ZPMapView::showJS(const json& args) {
  setHidden(false);
  // Without a number first, the call only unhides the view and the old frame stays.
  if (isNumber(P::at(args, 0))) {
    setFrame({P::getFloatValue(P::at(args, 0), 0), P::getFloatValue(P::at(args, 1), 0),
              P::getFloatValue(P::at(args, 2), 0), P::getFloatValue(P::at(args, 3), 0)});
    placeZoomControl();
  }
  return std::nullopt;
}

ZPSyncResult ZPMapView::hideJS(const json&) {
  setHidden(true);
  return std::nullopt;
}

ZPSyncResult ZPMapView::resizeJS(const json& args) {
  // All four must be numbers. This also guarantees that args is long enough for the direct
  // indexing below, which has no fallback.
  for (size_t i = 0; i < 4; ++i)
    if (!isNumber(P::at(args, i))) return std::nullopt;
  setFrame({P::getFloatValue(args[0], 0), P::getFloatValue(args[1], 0), P::getFloatValue(args[2], 0),
            P::getFloatValue(args[3], 0)});
  return std::nullopt;
}

ZPSyncResult ZPMapView::showZoomControlsJS(const json& args) {
  const auto& on = P::at(args, 0);
  if (!isNumber(on)) return std::nullopt;
  if (P::getBoolValue(on, false)) showZoomControl();
  else hideZoomControl();
  return std::nullopt;
}

// ---- styles -----------------------------------------------------------------------------------

void ZPMapView::setStyles(const json& styles) {
  if (!styles.is_object()) return;
  // Each style is handed to the matching page method as a one-entry array, so {"zoom": 25} acts as
  // setZoomJS([25]). The order is that of this table, not of the page's object: centre first, then
  // zoom.
  const std::pair<const char*, ZPSyncResult (ZPMapView::*)(const json&)> direct[] = {
      {"center", &ZPMapView::setCenterJS},   {"zoom", &ZPMapView::setZoomJS},
      {"type", &ZPMapView::setMapTypeJS},    {"traffic", &ZPMapView::setTrafficJS},
      {"zoomControls", &ZPMapView::showZoomControlsJS}};
  for (const auto& [key, operation] : direct)
    if (styles.contains(key)) (this->*operation)(json::array({styles[key]}));

  const char* frameKeys[] = {"left", "top", "width", "height"};
  // Styles that touch neither frame nor position end here, leaving the stored options unchanged.
  if (!std::any_of(std::begin(frameKeys), std::end(frameKeys), [&](const char* k) { return styles.contains(k); }) &&
      !styles.contains("position"))
    return;
  CGRect f = frame();
  // Points into f in the same order as frameKeys; the two arrays must stay in step. A value that
  // cannot be read as a number falls back to the current one.
  double* values[] = {&f.origin.x, &f.origin.y, &f.size.width, &f.size.height};
  json copy = options().is_object() ? options() : json::object();
  for (size_t i = 0; i < 4; ++i) {
    if (!styles.contains(frameKeys[i])) continue;
    *values[i] = P::getFloatValue(styles[frameKeys[i]], *values[i]);
    // The options keep the page's value as given, while the frame holds the number read from it.
    copy[frameKeys[i]] = styles[frameKeys[i]];
  }
  const auto& position = P::member(styles, "position");
  if (!position.is_null() && position != P::member(copy, "position")) {
    // A changed position takes the view out of its page and adds it again, with the new options
    // stored beforehand. This path returns without setFrame; new frame values travel in the
    // options only.
    copy["position"] = position;
    setOptions(copy);
    auto bridge = jsBridge();
    auto frameContext = bridge ? bridge->JSFrameContext() : nullptr;
    if (frameContext && viewUUID()) {
      frameContext->removedNView(selfAs<UIView>());
      frameContext->appendNView(selfAs<UIView>(), *viewUUID());
    }
    return;
  }
  setOptions(copy);
  setFrame(f);
}

// ---- zoom control -----------------------------------------------------------------------------

void ZPMapView::showZoomControl() {
  // Made on first use and then kept: hiding only hides it, so the handler is added once.
  if (!zoomControl_) {
    zoomControl_ = std::make_shared<ZPMapZoomControlView>();
    zoomControl_->setValue(static_cast<double>(zoomLevel()));
    // The view owns the control and the control owns this handler, so a strong reference here
    // would be a cycle that keeps the view alive.
    std::weak_ptr<ZPMapView> weak = selfAs<ZPMapView>();
    zoomControl_->addTarget(nullptr, [weak](UIControl& control) {
      if (auto self = weak.lock()) self->setZoomLevel(static_cast<int64_t>(static_cast<UIStepper&>(control).value()));
    }, UIControlEventValueChanged);
    addSubview(zoomControl_);
    placeZoomControl();
  }
  zoomControl_->setHidden(false);
  // Raised on each showing, because subviews added since would otherwise cover it.
  bringSubviewToFront(zoomControl_);
}

void ZPMapView::hideZoomControl() {
  if (zoomControl_) zoomControl_->setHidden(true);
}

void ZPMapView::placeZoomControl() {
  if (!zoomControl_) return;
  const CGRect b = bounds();
  const CGSize size = zoomControl_->bounds().size;
  // Leaves a gap of 3 to the right and bottom edges. In a view of 300 by 400, a control of 94 by
  // 32 gets its centre at (250, 381), so it ends at 297 and 397.
  zoomControl_->setCenter({b.size.width - size.width / 2 - 3, b.size.height - size.height / 2 - 3});
}

// The control's place depends on the view's size, so it is worked out again on each layout.
void ZPMapView::layoutSubviews() { placeZoomControl(); }

std::vector<std::string> ZPMapView::close() {
  removeFromSuperview();
  // The result lists the UUIDs of the objects the view held, for the plugin's registry; this base
  // class holds none.
  return {};
}

// ---- the system maps app ----------------------------------------------------------------------

void ZPMapView::openSysMap(const json& args) {
  // The arguments are the destination, its name and the start. Both points must be readable or
  // nothing opens; the name is optional.
  const auto& destination = P::at(args, 0);
  const auto& start = P::at(args, 2);
  if (!destination.is_object() || !start.is_object()) return;
  const auto to = ZPMapCoordinate::pointWithJSON(destination), from = ZPMapCoordinate::pointWithJSON(start);
  if (!to || !from) return;
  const std::string name = P::getStringValue(P::at(args, 1), "");
  const int64_t version = JLDeviceOSInfo::systemVersion();
  // Latitude comes first here, unlike in the page's points: a start at longitude 116.4, latitude
  // 39.9 gives saddr=39.900000,116.400000.
  const std::string query = ZPMapScript::format("saddr=%f,%f&daddr=%f,%f", from->latitude, from->longitude,
                                                to->latitude, to->longitude);
  // Versions 1 and 2 hand two map items to the maps app. From 3 on its web address is opened, and
  // anything lower uses the web map service's host.
  if (version == 1 || version == 2) {
    auto startItem = std::make_shared<MKMapItem>(MKPlacemark(from->point2CLCoordinate(), json::object()));
    json address = json::object();
    // An empty name is left out, so the destination does not carry a blank label.
    if (!name.empty()) address["Name"] = name;
    auto endItem = std::make_shared<MKMapItem>(MKPlacemark(to->point2CLCoordinate(), address));
    MKMapItem::openMapsWithItems({startItem, endItem}, {{MKLaunchOptionsDirectionsModeKey, MKLaunchOptionsDirectionsModeDriving},
                                                        {MKLaunchOptionsShowsTrafficKey, true}});
    return;
  }
  const std::string url = version >= 3 ? "https://" + ZPMapSettings::systemMapsWebHost() + "/?" + query
                                       : "https://" + ZPMapSettings::webMapsHost() + "/maps?" + query;
  UIApplication::sharedApplication()->openURL(url, json::object(), nullptr);
}
