/*
 * Turns page commands given as JSON into calls on one map view, and answers or calls back with
 * JSON results. Markers live in two key-ordered dictionaries, one for those shown singly and one
 * for those that join clusters; markersMutex_ guards both along with the quad tree built from the
 * second. addMarker posts a task to the serial map queue, which parses the list, files the markers
 * and rebuilds the tree; a main-queue step then swaps the annotations. Clustering makes the same
 * round trip: the view's rect and zoom are read first, clusters are computed on the map queue, and
 * the difference is applied on the main queue. creatMapview has to come first, since without
 * mapView_ the commands do nothing, return an error or report zero.
 */
#include "plugins/location/VNMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_set>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/log/QLRLOG.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceCircleRenderer.h"
#include "platform/kits/mapservice/MapServiceGroundOverlayRenderer.h"
#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/kits/mapservice/MapServicePointAnnotation.h"
#include "platform/kits/mapservice/MapServicePolygonRenderer.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/location/CLLocationManager.h"
#include "platform/pageengine/VNZeliCallbackUtility.h"
#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXImgLoaderProtocol.h"
#include "platform/pageengine/WXSDKInstance.h"
#include "platform/ui/UIImage.h"
#include "plugins/location/VNAMapCircle.h"
#include "plugins/location/VNAMapGroundOverlay.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAMapPolygon.h"
#include "plugins/location/VNAMapPolyline.h"
#include "plugins/location/VNAnnotationView.h"
#include "plugins/location/VNCircleModel.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNCoordinateQuadTree.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNMapControl.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/VNPolygonModel.h"
#include "plugins/location/VNPolylineModel.h"
#include "plugins/location/VNSafeCollections.h"
#include "plugins/location/WXConvertVNMap.h"
#include "plugins/location/ZPMapServiceConsent.h"

using json = nlohmann::json;

namespace {
// Asked before indexing: the const operator[] of nlohmann json must not be given a key the object
// lacks.
bool has(const json& dict, const char* key) { return vn_safeFindObjectForKey(dict, key) != nullptr; }
const json& at(const json& dict, const char* key) {
  // A static null gives the returned reference something lasting to point at when the key is
  // missing or dict is no object. Otherwise the reference points into dict, so dict has to outlive
  // it.
  static const json none;
  return dict.is_object() && dict.contains(key) ? dict[key] : none;
}
// A model the map queue may change while the main thread shows the old one.
std::shared_ptr<VNMapMarkerModel> copyModel(const std::shared_ptr<VNMapMarkerModel>& model) {
  if (!model) return nullptr;
  // The copy constructor copies the pointers to the nested models, not the models themselves. The
  // three steps below give the copy its own callout, label and custom callout, so editing them
  // leaves those of the shown model alone.
  auto copy = std::make_shared<VNMapMarkerModel>(*model);
  if (model->callout) copy->callout = std::make_shared<VNMapCalloutModel>(*model->callout);
  if (model->labelModel) copy->labelModel = std::make_shared<VNMapLabelModel>(*model->labelModel);
  if (model->customCallout) copy->customCallout = std::make_shared<VNMapCustomCalloutModel>(*model->customCallout);
  return copy;
}

std::shared_ptr<WXImgLoaderProtocol> imageLoader() { return VNAnnotationView::imageLoader(); }

std::string lowered(std::string s) {
  // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7f may
  // be negative, hence the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

VNMap::~VNMap() {
  // The last reference may drop on the map queue: the map view's teardown is main-thread work.
  // Last shown first, in one batch.
  std::vector<std::shared_ptr<MapServiceAnnotation>> markers;
  {
    std::lock_guard lock(markersMutex_);
    markers.reserve(normalMarkers_.size() + joinClusterMarkers_.size());
    // Joining markers come first and each dictionary is walked backwards, the exact reverse of
    // normal ascending followed by joining ascending.
    for (auto* dict : {&joinClusterMarkers_, &normalMarkers_})
      for (auto m = dict->rbegin(); m != dict->rend(); ++m) markers.push_back(std::move(m->second));
    normalMarkers_.clear();
    joinClusterMarkers_.clear();
    if (coordinateQuadTree_) coordinateQuadTree_->clean();
  }
  // The task owns the view, markers and controls by move and does not touch the controller, which
  // is already gone when a posted teardown runs.
  auto teardown = [mapView = std::move(mapView_), markers = std::move(markers), controls = std::move(controls_)] {
    if (!mapView) return;
    mapView->removeAnnotations(markers);
    for (const auto& c : controls) c->removeFromSuperview();
    mapView->setDelegate({});
    mapView->removeFromSuperview();
  };
  if (TaskScheduler::shared().isMainThread()) teardown();
  else DispatchQueue::main()->async(std::move(teardown));
}

std::shared_ptr<DispatchQueue> VNMap::mapQueue() {
  // Made on first use. Marker parsing, tree rebuilds and clustering all go through this one serial
  // queue, so they run in the order they were posted, and a clustering posted after a rebuild
  // reads the rebuilt tree.
  if (!mapQueue_) mapQueue_ = DispatchQueue::serial(kQueueLabel);
  return mapQueue_;
}

void VNMap::handleMapEvent(const std::string& name, const std::optional<json>& params) {
  if (eventHandle_) eventHandle_(name, params);
}

std::optional<CLLocationCoordinate2D> VNMap::coordinateOfPoint(const json& p) {
  // Both keys have to be there; one missing coordinate gives nullopt rather than a point at zero.
  // Note that the conversion takes longitude first.
  if (!p.is_object() || !p.contains("latitude") || !p.contains("longitude")) return std::nullopt;
  return WXConvertVNMap::CLLocationCoordinate2DLongitude(WXConvert::CGFloat(p["longitude"]), WXConvert::CGFloat(p["latitude"]));
}

// ---- the map view ----------------------------------------------------------------------------

std::shared_ptr<MapServiceMapView> VNMap::creatMapview() {
  // The consent declaration goes ahead of the API key and the creation of the map view.
  ZPMapServiceConsent::declare(&MapServiceMapView::updatePrivacyShow, &MapServiceMapView::updatePrivacyAgree,
                               ZPMapServiceConsent::Order::ShowFirst);
  auto& services = MapServiceSharedServices::sharedServices();
  services.setEnableHTTPS(true);
  const auto amap = NSBundle::mainBundle().objectForInfoDictionaryKey("amap");
  // The key is set only when the bundle's "amap" entry is an object holding a string; checking the
  // type first keeps get<std::string>() from throwing on anything else.
  if (amap.is_object() && amap.contains("appkey") && amap["appkey"].is_string())
    services.setApiKey(amap["appkey"].get<std::string>());
  mapView_ = MapServiceMapView::initWithFrame(CGRectZero);
  mapView_->setZoomLevel(16, false);
  mapView_->setShowsUserLocation(false);
  mapView_->setShowsCompass(false);
  mapView_->setRotateEnabled(false);
  mapView_->setRotateCameraEnabled(false);
  mapView_->setShowTraffic(false);
  mapView_->setShowsScale(false);
  mapView_->setZoomEnabled(true);
  mapView_->setScrollEnabled(true);
  mapView_->setTouchPOIEnabled(true);
  // The delegate is a weak reference: the controller owns the map view, so a strong one back would
  // keep both alive.
  mapView_->setDelegate(std::weak_ptr<MapServiceMapViewDelegate>(selfAs<VNMap>()));
  // Creating the view sets the cluster options to these defaults, so configMarkerCluster has to be
  // called afterwards for its values to last. The grid size is in screen points;
  // updateJoinClusterMarkers turns it into metres.
  clusterEnableDefaultStyle_ = true;
  clusterZoomOnClick_ = true;
  clusterGridSize_ = 60;
  // Matches any localization name with "en" in it, whatever its case, such as "en-US" or "EN".
  if (lowered(VNLocalizable::currentLocalization()).find("en") != std::string::npos)
    mapView_->setMapLanguage(MapServiceMapLanguageEnglish);
  return mapView_;
}

void VNMap::setMapAttribute(const json& attributes) {
  // Just the keys that are present change the map; an absent key leaves its setting as it is. The
  // lambdas below index a const object, so each use has to follow a contains() check for the same
  // key.
  if (!attributes.is_object() || !mapView_) return;
  auto& map = *mapView_;
  auto flag = [&](const char* key) { return WXConvert::BOOL(attributes[key]); };
  // The value is narrowed to float on its way: a scale of 16.1 reaches the map as about
  // 16.1000004. minScale and maxScale below skip this step and keep their precision.
  auto number = [&](const char* key) { return static_cast<double>(static_cast<float>(WXConvert::CGFloat(attributes[key]))); };
  if (attributes.contains("longitude") && attributes.contains("latitude")) {
    centerCoordinate_ = WXConvertVNMap::CLLocationCoordinate2DLongitude(WXConvert::CGFloat(attributes["longitude"]),
                                                                        WXConvert::CGFloat(attributes["latitude"]));
    map.setCenterCoordinate(centerCoordinate_, false);
  }
  if (attributes.contains("scale")) map.setZoomLevel(number("scale"), false);
  if (attributes.contains("showLocation")) {
    // Tracking is switched off before the user's position is shown or hidden, so the camera is not
    // left following it.
    map.setUserTrackingMode(MapServiceUserTrackingModeNone, true);
    map.setShowsUserLocation(flag("showLocation"));
  }
  if (attributes.contains("showCompass")) map.setShowsCompass(flag("showCompass"));
  if (attributes.contains("showScale")) map.setShowsScale(flag("showScale"));
  if (attributes.contains("enableOverlooking")) map.setRotateCameraEnabled(flag("enableOverlooking"));
  if (attributes.contains("enableZoom")) map.setZoomEnabled(flag("enableZoom"));
  if (attributes.contains("enableScroll")) map.setScrollEnabled(flag("enableScroll"));
  if (attributes.contains("enableRotate")) map.setRotateEnabled(flag("enableRotate"));
  if (attributes.contains("enableSatellite")) {
    // A custom style is turned off whichever way the satellite flag goes. A layerStyle in the same
    // object is applied at the end and turns it on again.
    map.setCustomMapStyleEnabled(false);
    map.setMapType(flag("enableSatellite") ? MapServiceMapTypeSatellite : MapServiceMapTypeStandard);
  }
  if (attributes.contains("enableTraffic")) map.setShowTraffic(flag("enableTraffic"));
  if (attributes.contains("rotate")) {
    // Raised before the call, so that anything running inside setRotationDegree already sees the
    // change as coming from an update. The skew below works the same way.
    rotateCausedByUpdate_ = true;
    map.setRotationDegree(number("rotate"), false);
  }
  if (attributes.contains("skew")) {
    skewCausedByUpdate_ = true;
    map.setCameraDegree(number("skew"), false);
  }
  // Called with clear set, so this list replaces the markers held so far, and an empty array
  // removes them all. A list over the limit is refused before anything is cleared.
  if (attributes.contains("markers") && attributes["markers"].is_array()) addMarker(attributes["markers"], true);
  if (attributes.contains("polyline") && attributes["polyline"].is_array()) addPolyline(attributes["polyline"]);
  if (attributes.contains("polygons") && attributes["polygons"].is_array()) addPolygon(attributes["polygons"]);
  if (attributes.contains("circles") && attributes["circles"].is_array()) addCircle(attributes["circles"]);
  if (attributes.contains("controls") && attributes["controls"].is_array()) addControls(attributes["controls"]);
  if (attributes.contains("includePoints") && attributes["includePoints"].is_array())
    includePoints(attributes["includePoints"], UIEdgeInsetsZero);
  // The nested object goes through this same method, so its place in the order decides who wins.
  // With scale 10 outside and 12 in setting, the map ends at 12; with enablePoi true outside and
  // false in setting, it ends true, because the outer enablePoi is applied after this line.
  if (attributes.contains("setting") && attributes["setting"].is_object()) setMapAttribute(attributes["setting"]);
  if (attributes.contains("enableBuilding")) map.setShowsBuildings(flag("enableBuilding"));
  if (attributes.contains("enablePoi")) map.setShowsLabels(flag("enablePoi"));
  if (attributes.contains("enableIndoorMap")) map.setShowsIndoorMap(flag("enableIndoorMap"));
  if (attributes.contains("minScale")) map.setMinZoomLevel(WXConvert::CGFloat(attributes["minScale"]));
  if (attributes.contains("maxScale")) map.setMaxZoomLevel(WXConvert::CGFloat(attributes["maxScale"]));
  if (attributes.contains("layerStyle")) {
    map.setCustomMapStyleOptions({WXConvert::NSString(attributes["layerStyle"]).value_or("")});
    map.setCustomMapStyleEnabled(true);
  }
}

// ---- markers ---------------------------------------------------------------------------------

VNMap::Markers VNMap::normalMarkers() const {
  // The dictionary is copied under the lock and can then be walked without it. The copy shares the
  // marker objects, so a change to a marker shows through both.
  std::lock_guard lock(markersMutex_);
  return normalMarkers_;
}

VNMap::Markers VNMap::joinClusterMarkers() const {
  std::lock_guard lock(markersMutex_);
  return joinClusterMarkers_;
}

std::shared_ptr<VNAMapMarker> VNMap::findMarkerLocked(const std::string& key) const {
  // The caller holds markersMutex_. A key is in at most one of the two dictionaries, which
  // runMarkerTask keeps true, so the order of the two lookups does not affect the result.
  if (auto found = normalMarkers_.find(key); found != normalMarkers_.end()) return found->second;
  if (auto found = joinClusterMarkers_.find(key); found != joinClusterMarkers_.end()) return found->second;
  return nullptr;
}

std::shared_ptr<WXSDKInstance> VNMap::instanceForQueue() const {
  auto instance = weexInstance();
  if (!instance) return nullptr;
  // The map queue reads this stand-alone instance, with the id and viewport width as they were
  // when the task was posted, instead of the live one. Without a live instance the result is null
  // and the parsing gets null too.
  auto frozen = std::make_shared<WXSDKInstance>(instance->instanceId());
  frozen->setViewportWidth(instance->viewportWidth());
  return frozen;
}

// Expects an array. False means the list was refused and nothing has changed; true means it was
// queued, with parsing and display still to come.
bool VNMap::addMarker(json markers, bool clear) {
  // Bounded by the list's length before any marker is read: the map could hold at most what
  // it holds (nothing when cleared), what queued tasks may still add, and this list.
  const ResourceLimits limits = ResourceLimits::current();
  const auto named = static_cast<int64_t>(markers.size());
  std::vector<std::shared_ptr<VNAMapMarker>> snapshot;
  {
    std::lock_guard lock(markersMutex_);
    const auto held = static_cast<int64_t>(normalMarkers_.size() + joinClusterMarkers_.size());
    // With a limit of 1000, 600 held, 300 queued and 200 named, adding needs 1100 and is refused,
    // while clearing needs 0 + 300 + 200 = 500 and passes. Between a task's merge and its
    // main-queue step its markers count both as held and as queued, so the sum then errs towards
    // refusing.
    if (named > limits.mapMarkersPerCall || (clear ? 0 : held) + queuedMarkers_ + named > limits.mapMarkers) {
      QLRLOG::shared().debug("map: " + std::to_string(named) + " markers refused, over the limit");
      return false;
    }
    // Taken before the clear, and from both dictionaries even without one: finishMarkerTask takes
    // the old markers off the map and then adds the current ones afresh.
    snapshot.reserve(static_cast<size_t>(held));
    for (const auto* dict : {&normalMarkers_, &joinClusterMarkers_})
      for (const auto& [key, marker] : *dict) snapshot.push_back(marker);
    // Cleared now, not in the task, so a lookup by id or a removal made right after this call no
    // longer finds the old markers.
    if (clear) normalMarkers_.clear(), joinClusterMarkers_.clear();
  }
  queuedMarkers_ += named;
  // The task keeps the controller alive and hands that reference on to its main-queue step,
  // so the last one never drops on the queue while the step is still to run.
  mapQueue()->async([self = selfAs<VNMap>(), markers = std::move(markers), clear, named, snapshot = std::move(snapshot),
                     instance = instanceForQueue()]() mutable {
    self->runMarkerTask(markers, clear, instance);
    DispatchQueue::main()->async([self = std::move(self), snapshot = std::move(snapshot), named] {
      self->queuedMarkers_ -= named;
      self->finishMarkerTask(snapshot);
    });
  });
  return true;
}

// Runs on the map queue and merges the list into the two dictionaries. An item whose id is known
// updates that marker, and a new id creates one. Items without a usable id, or that do not parse,
// are skipped without stopping the rest.
void VNMap::runMarkerTask(const json& markers, bool clear, const std::shared_ptr<WXSDKInstance>& instance) {
  // A long list's new markers and models share one arena (room for each a little over their size).
  const auto arena =
      markers.size() >= kArenaMarkers
          ? std::make_shared<VNMapMarkerArena>(markers.size() * (sizeof(VNAMapMarker) + sizeof(VNMapMarkerModel) + 128))
          : nullptr;
  // Held for the whole list and the rebuild after it, so other threads see the markers and the
  // tree either before this merge or after it. Main-thread calls that need the lock wait that
  // long.
  std::lock_guard lock(markersMutex_);
  for (const auto& item : markers) {
    if (has(item, "clusterId")) {
      updateClusterAnnotationStyleWithItem(item);
      // Without clear the object only restyles its cluster; the rest of the list still counts.
      if (!clear) continue;
    }
    auto key = has(item, "id") ? WXConvert::NSString(item["id"]) : std::nullopt;
    if (!key) continue;
    // Found once in each dictionary; the places found are where the marker goes.
    auto inNormal = normalMarkers_.lower_bound(*key);
    // lower_bound gives the first key not less than this one, so the comparison is needed to tell
    // a match from the place where the key would go.
    const bool wasNormal = inNormal != normalMarkers_.end() && inNormal->first == *key;
    // A key found among the normal markers cannot also be a joining one, so the second search is
    // skipped. end() then serves as the insertion hint; a poor hint costs time, but the key still
    // lands in its sorted place.
    auto inJoin = wasNormal ? joinClusterMarkers_.end() : joinClusterMarkers_.lower_bound(*key);
    const bool wasJoin = !wasNormal && inJoin != joinClusterMarkers_.end() && inJoin->first == *key;
    auto marker = wasNormal ? inNormal->second : wasJoin ? inJoin->second : nullptr;
    if (marker) {
      // The update is made on a copy and swapped in afterwards, so a main-thread reader holding
      // the old model does not see it half changed. If the update gives no model, the marker keeps
      // its old one.
      auto model = WXConvertVNMap::updateMarker(copyModel(marker->markerModel()), item, instance);
      if (!model) continue;
      marker->setMarkerModel(model);
      marker->setCoordinate(model->coordinate);
      marker->setTitle(model->title.value_or(""));
    } else {
      auto model = WXConvertVNMap::parseMarker(item, nullptr, instance, arena);
      if (!model) continue;  // a marker needs a place
      // The arena is null for lists shorter than kArenaMarkers.
      marker = VNMapMarkerArena::make<VNAMapMarker>(arena);
      marker->setMarkerModel(model);
      marker->setCoordinate(model->coordinate);
      marker->setTitle(model->title.value_or(""));
    }
    const bool join = marker->markerModel()->joinCluster;
    // Past this line the marker is either new or has changed its joinCluster. For example, a
    // normal marker "7" updated to join has wasNormal true and wasJoin false: it is erased from
    // the normal dictionary and placed in the joining one, so its key stays in a single
    // dictionary.
    if (join ? wasJoin : wasNormal) continue;  // updated where it is
    if (wasNormal) inNormal = normalMarkers_.erase(inNormal);
    if (wasJoin) inJoin = joinClusterMarkers_.erase(inJoin);
    if (join) joinClusterMarkers_.emplace_hint(inJoin, std::move(*key), std::move(marker));
    else normalMarkers_.emplace_hint(inNormal, std::move(*key), std::move(marker));
  }
  // Done under the same lock as the merge, so clustering does not meet a tree older than the
  // dictionary it was built from.
  rebuildQuadTreeLocked();
}

void VNMap::rebuildQuadTreeLocked() {
  // The caller holds markersMutex_. With no joining markers the tree is left as it was;
  // updateJoinClusterMarkers makes the same check and posts no clustering in that case.
  if (joinClusterMarkers_.empty()) return;
  std::vector<std::shared_ptr<VNAMapMarker>> list;
  for (const auto& [key, marker] : joinClusterMarkers_) list.push_back(marker);
  if (!coordinateQuadTree_) coordinateQuadTree_ = std::make_unique<VNCoordinateQuadTree>();
  coordinateQuadTree_->buildTreeWithMarkers(list);
}

// Runs on the main queue after the merge. Joining markers are not added here as single
// annotations; they reach the map as clusters through the last call.
void VNMap::finishMarkerTask(const std::vector<std::shared_ptr<VNAMapMarker>>& snapshot) {
  if (!mapView_) return;
  // Last shown first: each one is then found at the end of the map's lists.
  for (auto m = snapshot.rbegin(); m != snapshot.rend(); ++m) mapView_->removeAnnotation(*m);
  std::vector<std::shared_ptr<MapServiceAnnotation>> normal;
  {
    std::lock_guard lock(markersMutex_);
    normal.reserve(normalMarkers_.size());
    for (const auto& [key, marker] : normalMarkers_) normal.push_back(marker);
  }
  // Called after the lock is released: a map view asking for annotation views during this call
  // would reach roomForMarkerView, which takes markersMutex_ itself.
  mapView_->addAnnotations(normal);
  updateJoinClusterMarkers();
}

void VNMap::updateClusterAnnotationStyleWithItem(const json& item) {
  const int64_t clusterId = WXConvert::NSInteger(at(item, "clusterId"));
  // Called from the map queue with markersMutex_ held, so the work on the map's annotations is
  // posted to the main queue. The item is copied because the list it belongs to ends with the
  // task.
  DispatchQueue::main()->async([weak = weakAs<VNMap>(), item, clusterId] {
    auto self = weak.lock();
    if (!self || !self->mapView_) return;
    for (const auto& a : self->mapView_->annotations()) {
      auto cluster = std::dynamic_pointer_cast<VNClusterAnnotation>(a);
      if (!cluster || cluster->clusterId() != clusterId) continue;
      // Changes the cluster's model in place, on the main thread. If the cluster has no view at
      // the moment, the new style is picked up from the model when viewForAnnotation sets one up.
      WXConvertVNMap::updateMarker(cluster->markerModel(), item, self->weexInstance());
      if (auto view = std::dynamic_pointer_cast<VNAnnotationView>(self->mapView_->viewForAnnotation(a))) view->updateInfo();
      return;
    }
  });
}

json VNMap::addMarkers(json info) {
  if (!has(info, "markers") || !info["markers"].is_array()) return VNZeliCallbackUtility::errorResult(-1);
  const bool clear = WXConvert::BOOL(at(info, "clear"));
  // Success means the list was accepted and queued, not that the markers are on the map yet. A
  // malformed argument and a list over the limit both give -1.
  if (!addMarker(std::move(info["markers"]), clear)) return VNZeliCallbackUtility::errorResult(-1);
  return VNZeliCallbackUtility::success();
}

json VNMap::removeMarkers(const json& info) {
  if (!has(info, "markerIds") || !info["markerIds"].is_array()) return VNZeliCallbackUtility::errorResult(-1);
  bool joinWent = false, joinLeft = false;
  std::vector<std::shared_ptr<VNAMapMarker>> leaving;
  {
    std::lock_guard lock(markersMutex_);
    for (const auto& id : info["markerIds"]) {
      auto key = WXConvert::NSString(id);
      if (!key) continue;
      // Normal markers are kept aside so they can be taken off the map once the lock is released.
      // Joining ones are just erased, as their clusters are what the map shows. Unknown ids are
      // passed over and the call still succeeds.
      if (auto found = normalMarkers_.find(*key); found != normalMarkers_.end()) {
        leaving.push_back(found->second);
        normalMarkers_.erase(found);
      } else if (joinClusterMarkers_.erase(*key)) {
        joinWent = true;
      }
    }
    joinLeft = !joinClusterMarkers_.empty();
  }
  if (mapView_)
    for (const auto& m : leaving) mapView_->removeAnnotation(m);
  // With a, b and c joined, removing b leaves two, so the tree is rebuilt and clustered again.
  // Removing all three takes the other branch: updateJoinClusterMarkers would return early on the
  // empty dictionary and leave the old clusters showing, so an empty result is applied directly to
  // remove them.
  if (joinWent && joinLeft) {
    // Rebuilds run on the queue, so the clustering enqueued next sees the new tree.
    mapQueue()->async([weak = weakAs<VNMap>()] {
      if (auto self = weak.lock()) {
        std::lock_guard lock(self->markersMutex_);
        self->rebuildQuadTreeLocked();
      }
    });
    updateJoinClusterMarkers();
  } else if (joinWent) {
    reAddJoinClusterMarkers({});
  }
  return VNZeliCallbackUtility::success();
}

void VNMap::updateMarkers() {
  if (!mapView_ || !customCallout_) return;
  auto normal = normalMarkers();
  // Waits until there are at least as many custom callouts as normal markers: with five markers,
  // four callouts do nothing and the fifth starts the refresh. Taking the markers off and adding
  // them again makes the map ask for their views anew, and viewForAnnotation then attaches the
  // callouts.
  if (customCallout_->size() < normal.size()) return;
  DispatchQueue::main()->async([weak = weakAs<VNMap>(), normal] {
    auto self = weak.lock();
    if (!self || !self->mapView_) return;
    for (auto m = normal.rbegin(); m != normal.rend(); ++m) self->mapView_->removeAnnotation(m->second);
    for (const auto& [key, m] : normal) self->mapView_->addAnnotation(m);
    self->updateJoinClusterMarkers();
  });
}

// ---- clustering ------------------------------------------------------------------------------

void VNMap::updateJoinClusterMarkers() {
  {
    std::lock_guard lock(markersMutex_);
    if (joinClusterMarkers_.empty()) return;
  }
  if (!mapView_) return;
  std::lock_guard lock(clusterMutex_);
  const MapServiceMapRect rect = mapView_->visibleMapRect();
  const double zoom = mapView_->zoomLevel();
  // Grid size in points times metres per point gives the clustering distance in metres: 60 points
  // at 1.5 metres each make 90. Rect, zoom and distance are read here and passed by value, so the
  // map queue does not touch the view.
  const double distance = clusterGridSize_ * mapView_->metersPerPointForZoomLevel(zoom);
  // A barrier on a serial queue is a plain task: nothing else runs beside it.
  mapQueue()->async([weak = weakAs<VNMap>(), rect, zoom, distance] {
    auto self = weak.lock();
    if (!self) return;
    VNCoordinateQuadTree::Clusters clusters;
    {
      std::lock_guard markersLock(self->markersMutex_);
      if (self->coordinateQuadTree_) clusters = self->coordinateQuadTree_->clusteredAnnotationsWithinMapRect(rect, distance, zoom);
    }
    // Released only after the lock's scope has closed, since the mutex is a member. If this was
    // the last reference, the destructor runs here on the map queue and posts the view's teardown
    // to the main queue.
    self.reset();
    DispatchQueue::main()->async([weak, clusters = std::move(clusters)] {
      if (auto self = weak.lock()) self->reAddJoinClusterMarkers(clusters);
    });
  });
}

void VNMap::reAddJoinClusterMarkers(const std::vector<std::shared_ptr<VNClusterAnnotation>>& clusters) {
  if (!mapView_) return;
  using Set = std::unordered_set<std::shared_ptr<VNClusterAnnotation>, VNClusterAnnotationHash, VNClusterAnnotationEqual>;
  // The sets compare with the cluster's own hash and equality, so a newly computed cluster can
  // match one already shown although it is another object. With A and B shown and B and C
  // computed, C is added, A is removed, and B keeps its annotation and view.
  Set shown, fresh(clusters.begin(), clusters.end());
  for (const auto& a : mapView_->annotations())
    if (auto c = std::dynamic_pointer_cast<VNClusterAnnotation>(a); c && typeid(*c) == typeid(VNClusterAnnotation)) shown.insert(c);
  for (const auto& c : clusters) {
    if (shown.contains(c)) continue;
    // A shown cluster holds its own members, not the whole marker list of the tree it came from.
    c->markers();
    mapView_->addAnnotation(c);
  }
  for (const auto& c : Set(shown))
    if (!fresh.contains(c)) mapView_->removeAnnotation(c);
}

json VNMap::configMarkerCluster(const json& info) {
  // Only the keys given change. The values are stored without clustering again; a new grid size
  // takes effect the next time updateJoinClusterMarkers runs.
  if (has(info, "enableDefaultStyle")) clusterEnableDefaultStyle_ = WXConvert::BOOL(info["enableDefaultStyle"]);
  if (has(info, "zoomOnClick")) clusterZoomOnClick_ = WXConvert::BOOL(info["zoomOnClick"]);
  if (has(info, "gridSize")) clusterGridSize_ = WXConvert::CGFloat(info["gridSize"]);
  return VNZeliCallbackUtility::success();
}

void VNMap::on(const std::string& event, WXModuleKeepAliveCallback block) {
  if (event == "markerClusterCreate") {
    // Kept only when the default style is already off, so configMarkerCluster has to turn it off
    // before this event is registered. Each event holds one callback, and a later registration
    // replaces the earlier.
    if (!clusterEnableDefaultStyle_) markerClusterCreateCallback_ = std::move(block);
  } else if (event == "markerClusterClick") {
    markerClusterClickCallback_ = std::move(block);
  }
}

void VNMap::_callback(const std::string& type, const VNClusterAnnotation& cluster) {
  json ids = json::array();
  for (const auto& m : cluster.markers())
    if (auto model = m ? m->markerModel() : nullptr) ids.push_back(model->_id);
  // Both events carry the same payload in different shapes: creation wraps it in a "clusters"
  // array of one, while a click sends it bare. Members without a model are left out of markerIds.
  const json payload = {{"clusterId", cluster.clusterId()},
                        {"center", WXConvertVNMap::pointOfCoordinate(cluster.coordinate())},
                        {"markerIds", ids}};
  if (type == "markerClusterCreate" && markerClusterCreateCallback_)
    markerClusterCreateCallback_({{"clusters", json::array({payload})}}, true);
  else if (type == "markerClusterClick" && markerClusterClickCallback_)
    markerClusterClickCallback_(payload, true);
}

void VNMap::_separationClusterAnnotation(const VNClusterAnnotation& cluster) {
  if (!mapView_) return;
  std::vector<std::shared_ptr<MapServiceAnnotation>> shown(cluster.markers().begin(), cluster.markers().end());
  mapView_->showAnnotations(shown, true);
}

// ---- views -----------------------------------------------------------------------------------

std::shared_ptr<VNMapMarkerArena> VNMap::roomForMarkerView() {
  // As for the markers themselves: a map showing thousands would touch a fresh page every few views.
  size_t markers = 0;
  {
    std::lock_guard lock(markersMutex_);
    markers = normalMarkers_.size();
  }
  // Null means no arena, so views for smaller maps are made without shared room. Only normal
  // markers are counted here.
  if (markers < kArenaMarkers) return nullptr;
  return VNMapMarkerArena::roomFor(markerViewRoom_, sizeof(VNAnnotationView) + 128);
}

std::shared_ptr<MapServiceAnnotationView> VNMap::viewForAnnotation(MapServiceMapView& mapView,
                                                                   const std::shared_ptr<MapServiceAnnotation>& annotation) {
  if (auto marker = std::dynamic_pointer_cast<VNAMapMarker>(annotation)) {
    const char* reuse = kMarkerReuseIdentifier;
    auto shown = marker;
    if (typeid(*marker) == typeid(VNClusterAnnotation)) {
      auto& cluster = static_cast<VNClusterAnnotation&>(*marker);
      // A cluster of one looks like its single member: the view keeps the cluster as its
      // annotation but draws the member's model, under the marker reuse identifier. An empty
      // cluster has no first member and stays its own source.
      if (cluster.memberCount() < 2) {
        if (auto first = cluster.firstMember()) shown = first;
      } else {
        reuse = kClusterReuseIdentifier;
        // Reported whenever the map asks for the view of a cluster of two or more, so the same
        // cluster can be reported again after its view was recycled.
        if (!clusterEnableDefaultStyle_ && markerClusterCreateCallback_) _callback("markerClusterCreate", cluster);
      }
    }
    auto view = std::dynamic_pointer_cast<VNAnnotationView>(mapView.dequeueReusableAnnotationViewWithIdentifier(reuse));
    if (!view) {
      view = VNAnnotationView::initWithAnnotation(annotation, reuse, roomForMarkerView());
      view->setDelegate(std::weak_ptr<VNAnnotationViewDelegate>(selfAs<VNMap>()));
    }
    // Set on fresh and reused views alike, since a dequeued view still carries its previous
    // marker. updateInfo comes last because it needs the annotation, source marker and callout in
    // place.
    view->setAnnotation(annotation);
    view->setRealAnnotation(shown);
    if (customCallout_) {
      // A reused view may still have another marker's callout on screen, so that is detached
      // before the reference is replaced. When this marker has no callout, an empty weak pointer
      // clears the old one.
      if (auto old = view->customCallout(); old && old->isViewLoaded() && old->view()) old->view()->removeFromSuperview();
      auto model = shown->markerModel();
      auto found = model ? customCallout_->find(std::to_string(model->_id)) : customCallout_->end();
      view->setCustomCallout(found == customCallout_->end() ? std::weak_ptr<WXComponent>() : found->second);
    }
    view->updateInfo();
    return view;
  }
  if (std::dynamic_pointer_cast<MapServiceUserLocationAnnotation>(annotation)) {
    auto view = mapView.dequeueReusableAnnotationViewWithIdentifier(kUserLocationReuseIdentifier);
    if (!view) view = MapServiceAnnotationView::initWithAnnotation(annotation, kUserLocationReuseIdentifier);
    view->setImage(userLocationImage_ ? userLocationImage_ : UIImage::imageNamed("userPosition"));
    // Remembered so that setLocMarkerIcon can change the icon of a view already on the map.
    userLocationAnnotationView_ = view;
    return view;
  }
  return nullptr;
}

// ---- controls and include points ------------------------------------------------------------

void VNMap::addControls(const json& controls) {
  // A new list replaces the old controls, including their views on the map.
  for (const auto& c : controls_) c->removeFromSuperview();
  controls_.clear();
  auto instance = weexInstance();
  for (const auto& item : controls) {
    auto control = WXConvertVNMap::Control(item, instance);
    if (!control) continue;
    if (control->clickable) {
      // The control is held in controls_ and holds this handler, so a strong reference to the
      // controller would form a cycle.
      std::weak_ptr<VNMap> weak = weakAs<VNMap>();
      control->addTarget(nullptr, [weak](UIControl& sender) {
        if (auto self = weak.lock()) self->mapControlClicked(static_cast<VNMapControl&>(sender));
      }, UIControlEventTouchUpInside);
    }
    auto loader = imageLoader();
    auto path = WXConvert::NSString(control->iconPath);
    if (loader && path) {
      // Weak, so a control replaced while its image was loading can go away, and the late image
      // does not put it back. A control joins the map in this callback, once it has its image and
      // frame.
      std::weak_ptr<VNMapControl> weakControl = control;
      std::weak_ptr<VNMap> weak = weakAs<VNMap>();
      imageOperation_ = loader->downloadImageWithURL(*path, CGRectZero, nullptr,
                                                     [weak, weakControl](std::shared_ptr<UIImage> image, std::optional<NSError>, bool) {
        auto self = weak.lock();
        auto control = weakControl.lock();
        if (!self || !control || !image || !self->mapView_) return;
        control->setBackgroundImage(image, UIControlStateNormal);
        const auto& p = *control->position;
        control->setFrame({{p.left, p.top}, {p.width, p.height}});
        self->mapView_->addSubview(control);
      });
    }
    controls_.push_back(control);
  }
}

void VNMap::mapControlClicked(const VNMapControl& control) { handleMapEvent("controltap", json{{"controlId", control._id}}); }

void VNMap::includePoints(const json& points, UIEdgeInsets padding) {
  if (!mapView_) return;
  std::vector<std::shared_ptr<MapServiceAnnotation>> annotations;
  for (const auto& p : points) {
    // These points exist to tell the map which area to show; they are not kept among the markers.
    auto a = std::make_shared<MapServicePointAnnotation>();
    a->setCoordinate(WXConvertVNMap::CLLocationCoordinate2DLongitude(WXConvert::CGFloat(at(p, "longitude")),
                                                                     WXConvert::CGFloat(at(p, "latitude"))));
    annotations.push_back(a);
  }
  if (padding == UIEdgeInsetsZero) mapView_->showAnnotations(annotations, true);
  else mapView_->showAnnotations(annotations, padding, true);
}

json VNMap::setIncludePoints(const json& info) {
  if (!has(info, "points")) return VNZeliCallbackUtility::errorResult(-100);
  // A missing "points" is an error, but one that is not an array counts as an empty list.
  includePoints(info["points"].is_array() ? info["points"] : json::array(), WXConvertVNMap::Padding(at(info, "padding")));
  return VNZeliCallbackUtility::success();
}

// ---- camera ----------------------------------------------------------------------------------

json VNMap::getCenterLocation() {
  if (!mapView_) return VNZeliCallbackUtility::errorResult(-100);
  const auto c = mapView_->centerCoordinate();
  // The equator and the prime meridian are places like any other.
  if (!CLLocationCoordinate2DIsValid(c)) return VNZeliCallbackUtility::errorResult(-100);
  return VNZeliCallbackUtility::successResult(WXConvertVNMap::pointOfCoordinate(c));
}

json VNMap::getUserLocation() {
  // The location stays null until a position is known, so it is checked before it is read.
  if (!mapView_ || !mapView_->userLocation().location) return VNZeliCallbackUtility::errorResult(-100);
  return VNZeliCallbackUtility::successResult(
      WXConvertVNMap::pointOfCoordinate(mapView_->userLocation().location->coordinate()));
}

json VNMap::getRegion() {
  if (!mapView_) return VNZeliCallbackUtility::errorResult(-100);
  const CGRect b = mapView_->bounds();
  // Screen y grows downwards, so the top right corner is taken as northeast and the bottom left as
  // southwest: (300, 0) and (0, 500) for a view of 300 by 500. On a rotated map they are still the
  // view's corners.
  const auto ne = mapView_->convertPointToCoordinate({b.size.width, 0}, mapView_.get());
  const auto sw = mapView_->convertPointToCoordinate({0, b.size.height}, mapView_.get());
  return VNZeliCallbackUtility::successResult(
      {{"southwest", WXConvertVNMap::pointOfCoordinate(sw)}, {"northeast", WXConvertVNMap::pointOfCoordinate(ne)}});
}

// Without a map view this and the next two report success with 0, unlike the location getters,
// which return an error.
json VNMap::getScale() { return VNZeliCallbackUtility::successResult({{"scale", mapView_ ? mapView_->zoomLevel() : 0}}); }
json VNMap::getSkew() { return VNZeliCallbackUtility::successResult({{"skew", mapView_ ? mapView_->cameraDegree() : 0}}); }
json VNMap::getRotate() {
  return VNZeliCallbackUtility::successResult({{"rotate", mapView_ ? mapView_->rotationDegree() : 0}});
}

json VNMap::moveToLocation(const json& info) {
  if (!mapView_) return VNZeliCallbackUtility::errorResult(-100);
  // A full pair of coordinates wins. With one or both missing, the map moves to the user's
  // position if that is shown and known, and otherwise the call fails.
  if (info.is_object() && info.contains("longitude") && info.contains("latitude")) {
    mapView_->setCenterCoordinate(WXConvertVNMap::CLLocationCoordinate2DLongitude(WXConvert::CGFloat(info["longitude"]),
                                                                                 WXConvert::CGFloat(info["latitude"])),
                                  true);
    return VNZeliCallbackUtility::success();
  }
  if (mapView_->showsUserLocation() && mapView_->userLocation().location) {
    mapView_->setCenterCoordinate(mapView_->userLocation().location->coordinate(), true);
    return VNZeliCallbackUtility::success();
  }
  return VNZeliCallbackUtility::errorResult(-100);
}

// ---- marker animation ------------------------------------------------------------------------

void VNMap::translateMarker(const json& info, Block block) { _translateMarker(info, false, std::move(block)); }
void VNMap::moveAlong(const json& info, Block block) { _translateMarker(info, true, std::move(block)); }

// Shared by both moves: a single destination becomes a path of one point. A failure calls the
// block once with an error; a started move calls it with success and again with "animationEnd".
void VNMap::_translateMarker(const json& info, bool isMoveAlong, Block block) {
  auto fail = [&] {
    if (block) block(VNZeliCallbackUtility::errorResult(-1));
  };
  auto key = has(info, "markerId") ? WXConvert::NSString(info["markerId"]) : std::nullopt;
  if (!key) return fail();
  json points;
  if (isMoveAlong) {
    if (!has(info, "path") || !info["path"].is_array()) return fail();
    points = info["path"];
  } else {
    if (!has(info, "destination")) return fail();
    points = json::array({info["destination"]});
  }
  std::shared_ptr<VNAMapMarker> marker;
  {
    std::lock_guard lock(markersMutex_);
    // The lock covers just the lookup; the shared pointer keeps the marker alive afterwards even
    // if it is removed meanwhile.
    marker = findMarkerLocked(*key);
  }
  if (!marker) return fail();
  // Cancelled moves call their blocks: outside the lock.
  for (const auto& move : marker->allMoveAnimations()) move->cancel();
  std::vector<CLLocationCoordinate2D> coordinates;
  for (const auto& p : points) {
    auto c = coordinateOfPoint(p);
    if (!c) return fail();
    coordinates.push_back(*c);
  }
  // Given in milliseconds and passed on in seconds, so 2500 becomes 2.5; without the key a move
  // takes one second.
  const double duration = has(info, "duration") ? WXConvert::CGFloat(info["duration"]) / 1000 : 1;
  // Unless told otherwise, a marker turns with its path in moveAlong and keeps its heading in
  // translateMarker.
  const bool autoRotate = has(info, "autoRotate") ? WXConvert::BOOL(info["autoRotate"]) : isMoveAlong;
  const double rotation = has(info, "rotate") ? WXConvert::CGFloat(info["rotate"]) : 0;
  {
    // Swapped whole under the lock: the map queue may be copying this model.
    std::lock_guard lock(markersMutex_);
    if (auto model = copyModel(marker->markerModel())) {
      model->autoTranslateRotate = autoRotate;
      model->translateRotate = rotation;
      marker->setMarkerModel(model);
    }
  }
  // The flag passed to the block is ignored, so a cancelled move reports "animationEnd" just like
  // one that ran to its end.
  marker->addMoveAnimationWithKeyCoordinates(coordinates, duration, "", [block](bool) {
    if (block) block(json{{vn_zeli_callback_type, "animationEnd"}});
  });
  if (block) block(VNZeliCallbackUtility::success());
}

// ---- user position icon ----------------------------------------------------------------------

void VNMap::setLocMarkerIcon(const json& path, Block block) {
  if (!path.is_string()) {
    if (block) block(VNZeliCallbackUtility::errorResult(-1));
    return;
  }
  auto loader = imageLoader();
  if (!loader) {
    if (block) block(VNZeliCallbackUtility::errorResult(-100, std::string()));
    return;
  }
  imageOperation_ = loader->downloadImageWithURL(
      path.get<std::string>(), CGRectZero, nullptr,
      [weak = weakAs<VNMap>(), block](std::shared_ptr<UIImage> image, std::optional<NSError> error, bool) {
        auto self = weak.lock();
        if (self && image && !error) {
          // The icon goes to the view already on the map, if there is one, and is stored for the
          // views viewForAnnotation sets up later.
          if (auto view = self->userLocationAnnotationView()) view->setImage(image);
          self->userLocationImage_ = image;
          if (block) block(VNZeliCallbackUtility::success());
          return;
        }
        // Also reached when the controller is gone or no image came without an error; the message
        // is then empty.
        if (block) block(VNZeliCallbackUtility::errorResult(-100, error ? error->localizedDescription() : std::string()));
      });
}
