/*
 * Connects a native page's map element to its map controller. Initialisation creates the
 * controller, loading the view puts the controller's map view in a container, and viewDidLoad
 * hands over the page instance and the attributes before it hooks up events. From then on
 * attributes and method calls go down to the controller, while its events come back through one
 * handler that drops names the page has not asked for. Custom callouts arrive by two routes, as an
 * inserted child or by notification, and both replace the controller's whole set.
 */
#include "plugins/location/VNMapComponent.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXExportedMethods.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/ClassTable.h"

using json = nlohmann::json;

namespace {
constexpr const char* kCustomCalloutUpdate = "VNMapCustomCalloutUpdate";

// Callers may leave the callback out. With keepAlive false this is the one and last answer to the
// call.
void answer(const WXMethodCall& call, const json& result, bool keepAlive = false) {
  if (call.callback) call.callback(result, keepAlive);
}

// A component's "markerId" attribute as the text its callout is found by ("7" for 7).
void enterCallout(VNMap::CustomCallouts& into, const std::shared_ptr<WXComponent>& component) {
  // Components that are null or carry no usable "markerId" are passed over, so callers can hand in
  // children unchecked. When two share an id, the later one replaces the earlier.
  if (!component) return;
  const json& attributes = component->attributes();
  if (!attributes.is_object() || !attributes.contains("markerId")) return;
  if (auto key = WXConvert::NSString(attributes["markerId"])) into[*key] = component;
}
}  // namespace

// The observer is registered under this object's address, so it has to be withdrawn before that
// address can belong to something else.
VNMapComponent::~VNMapComponent() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void VNMapComponent::initWithRef(const std::string& ref, const std::string& type, const json& styles,
                                 const json& attributes, const std::vector<std::string>& events,
                                 std::weak_ptr<WXSDKInstance> weexInstance) {
  // The controller is made here and used unchecked by nearly every other method, so this has to
  // run before them.
  WXComponent::initWithRef(ref, type, styles, attributes, events, std::move(weexInstance));
  map_ = std::make_shared<VNMap>();
  std::weak_ptr<VNMapComponent> weak = selfAs<VNMapComponent>();
  // The notification centre holds the closure for as long as it is registered. A strong pointer in
  // it would keep the component alive, and the destructor that removes the observer would never
  // run.
  NSNotificationCenter::defaultCenter().addObserver(this, kCustomCalloutUpdate, [weak](const NSNotification& n) {
    if (auto self = weak.lock()) self->customCalloutUpdate(n);
  });
}

std::shared_ptr<UIView> VNMapComponent::loadView() {
  mapView_ = map_->creatMapview();
  auto container = std::make_shared<VNMapContainerView>();
  container->addSubview(mapView_);
  return container;
}

void VNMapComponent::viewDidLoad() {
  WXComponent::viewDidLoad();
  if (auto v = view(); v && mapView_) mapView_->setFrame(v->bounds());
  vn_setDefaultWidthPixel(300.0, 150.0);
  // The controller gets its page instance before the attributes. The event handler goes in last,
  // so on a first load anything raised inside the setMapAttribute call itself does not pass
  // through it.
  map_->setWeexInstance(weexInstance());
  map_->setMapAttribute(attributes());
  installEventHandle();
}

void VNMapComponent::installEventHandle() {
  std::weak_ptr<VNMapComponent> weak = selfAs<VNMapComponent>();
  // The component owns the controller and the controller keeps this handler, so a strong capture
  // would close an ownership cycle. Listening is checked when an event arrives, which lets
  // addEvent and removeEvent take effect without installing the handler again. Missing or
  // non-object params reach the page as an empty detail.
  map_->setEventHandle([weak](const std::string& name, const std::optional<json>& params) {
    auto self = weak.lock();
    if (!self || !self->listening(name)) return;
    self->fireEvent(name, json{{"detail", params && params->is_object() ? *params : json::object()}});
  });
}

void VNMapComponent::layoutDidFinish() {
  // The map view's frame is copied from the container by hand, here and in viewDidLoad, so a new
  // layout has to repeat it. Before the view exists there is nothing to size.
  if (auto v = view(); v && mapView_) mapView_->setFrame(v->bounds());
}

void VNMapComponent::viewDidUnload() {
  WXComponent::viewDidUnload();
  // Silences the controller, which itself lives on until the component goes. Events resume when
  // viewDidLoad installs the handler again.
  map_->setEventHandle(nullptr);
}

void VNMapComponent::removeFromSuperview() {
  WXComponent::removeFromSuperview();
  map_->setEventHandle(nullptr);
}

void VNMapComponent::updateAttributes(const json& attributes) { map_->setMapAttribute(attributes); }

void VNMapComponent::insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex) {
  if (!subcomponent) return;
  const json& attributes = subcomponent->attributes();
  // Comparing against a JSON default lets a "slot" that is not a string simply differ; a string
  // default would make value() throw on it. value() also throws on a non-object, hence the check
  // before it.
  if (subcomponent->type() == "cover-view" && attributes.is_object() && attributes.value("slot", json()) == "callout") {
    // This child is never inserted as a view: its own children become the callouts, keyed by
    // marker. Markers already shown are not refreshed here, as they are in customCalloutUpdate.
    VNMap::CustomCallouts callouts;
    for (const auto& child : subcomponent->subcomponents()) enterCallout(callouts, child);
    map_->setCustomCallout(std::move(callouts));
    return;
  }
  WXComponent::insertSubview(subcomponent, atIndex);
  // The map view fills the container, so an ordinary child has to be raised above it to be seen.
  if (auto own = view(); own && subcomponent->isViewLoaded() && subcomponent->view())
    own->bringSubviewToFront(subcomponent->view());
}

void VNMapComponent::customCalloutUpdate(const NSNotification& notification) {
  // A notification whose object is not an array is ignored. Items that are not components become
  // null in the cast and are skipped by enterCallout.
  auto list = std::dynamic_pointer_cast<NSArray>(notification.object);
  if (!list) return;
  VNMap::CustomCallouts callouts;
  for (const auto& item : list->items()) enterCallout(callouts, std::dynamic_pointer_cast<WXComponent>(item));
  map_->setCustomCallout(std::move(callouts));
  // The new set has to be in place first, since the refresh is what brings it to markers already
  // on the map.
  map_->updateMarkers();
}

bool VNMapComponent::listening(const std::string& event) const {
  // The names here, in addEvent and in removeEvent have to match. One missing from any of the
  // three is silently ignored there: it can't be switched on, can't be switched off, or is
  // reported as not listened to.
  if (event == "tap") return bindtap_;
  if (event == "markertap") return bindmarkertap_;
  if (event == "controltap") return bindcontroltap_;
  if (event == "callouttap") return bindcallouttap_;
  if (event == "updated") return bindupdated_;
  if (event == "regionchange") return bindregionchange_;
  if (event == "poitap") return bindpoitap_;
  if (event == "labeltap") return bindlabeltap_;
  if (event == "userlocationchange") return binduserlocationchange_;
  if (event == "anchorpointtap") return bindanchorpointtap_;
  return false;
}

void VNMapComponent::addEvent(const std::string& event) {
  // A flag and not a count: adding the same event twice and removing it once leaves it off.
  if (event == "tap") bindtap_ = true;
  else if (event == "markertap") bindmarkertap_ = true;
  else if (event == "controltap") bindcontroltap_ = true;
  else if (event == "callouttap") bindcallouttap_ = true;
  else if (event == "updated") bindupdated_ = true;
  else if (event == "regionchange") bindregionchange_ = true;
  else if (event == "poitap") bindpoitap_ = true;
  else if (event == "labeltap") bindlabeltap_ = true;
  else if (event == "userlocationchange") binduserlocationchange_ = true;
  else if (event == "anchorpointtap") bindanchorpointtap_ = true;
}

void VNMapComponent::removeEvent(const std::string& event) {
  if (event == "tap") bindtap_ = false;
  else if (event == "markertap") bindmarkertap_ = false;
  else if (event == "controltap") bindcontroltap_ = false;
  else if (event == "callouttap") bindcallouttap_ = false;
  else if (event == "updated") bindupdated_ = false;
  else if (event == "regionchange") bindregionchange_ = false;
  else if (event == "poitap") bindpoitap_ = false;
  else if (event == "labeltap") bindlabeltap_ = false;
  else if (event == "userlocationchange") binduserlocationchange_ = false;
  else if (event == "anchorpointtap") bindanchorpointtap_ = false;
}

// ---- exported methods ------------------------------------------------------------------------

void VNMapComponent::getCenterLocation(const WXMethodCall& call) { answer(call, map_->getCenterLocation()); }
void VNMapComponent::getUserLocation(const WXMethodCall& call) { answer(call, map_->getUserLocation()); }
void VNMapComponent::getRegion(const WXMethodCall& call) { answer(call, map_->getRegion()); }
void VNMapComponent::getScale(const WXMethodCall& call) { answer(call, map_->getScale()); }
void VNMapComponent::getSkew(const WXMethodCall& call) { answer(call, map_->getSkew()); }
void VNMapComponent::getRotate(const WXMethodCall& call) { answer(call, map_->getRotate()); }
// The methods that use answer() reply before they return, with whatever JSON the controller gives
// back, failures included.
void VNMapComponent::includePoints(const WXMethodCall& call) { answer(call, map_->setIncludePoints(call.argument(0))); }
void VNMapComponent::moveToLocation(const WXMethodCall& call) { answer(call, map_->moveToLocation(call.argument(0))); }
void VNMapComponent::removeGroundOverlay(const WXMethodCall& call) {
  answer(call, map_->removeGroundOverlay(call.argument(0)));
}
void VNMapComponent::addMarkers(const WXMethodCall& call) { answer(call, map_->addMarkers(call.takeArgument(0))); }
void VNMapComponent::removeMarkers(const WXMethodCall& call) { answer(call, map_->removeMarkers(call.argument(0))); }
void VNMapComponent::initMarkerCluster(const WXMethodCall& call) {
  answer(call, map_->configMarkerCluster(call.argument(0)));
}

// A successful move answers twice through the one callback.
void VNMapComponent::translateMarker(const WXMethodCall& call) {
  // The callback is copied because the second answer comes when the move ends, after this call has
  // returned. Both answers say keep-alive, as does a refusal, so the page's function is still
  // there for the end.
  map_->translateMarker(call.argument(0), [callback = call.callback](const json& r) {
    if (callback) callback(r, true);
  });
}
void VNMapComponent::moveAlong(const WXMethodCall& call) {
  map_->moveAlong(call.argument(0), [callback = call.callback](const json& r) {
    if (callback) callback(r, true);
  });
}
void VNMapComponent::addGroundOverlay(const WXMethodCall& call) {
  // One answer is expected here, possibly after this method has returned, so the callback is
  // copied and not kept alive.
  map_->addGroundOverlay(call.argument(0), [callback = call.callback](const json& r) {
    if (callback) callback(r, false);
  });
}
void VNMapComponent::updateGroundOverlay(const WXMethodCall& call) {
  map_->updateGroundOverlay(call.argument(0), [callback = call.callback](const json& r) {
    if (callback) callback(r, false);
  });
}
void VNMapComponent::setLocMarkerIcon(const WXMethodCall& call) {
  map_->setLocMarkerIcon(call.argument(0), [callback = call.callback](const json& r) {
    if (callback) callback(r, false);
  });
}
void VNMapComponent::on(const WXMethodCall& call) {
  // The callback goes to the controller as it is, which then chooses the keep-alive value for each
  // event. A first argument that can't be read as text registers nothing and gets no answer.
  if (auto name = WXConvert::NSString(call.argument(0))) map_->on(*name, call.callback);
}

void registerVNMapComponent(ClassTable& table) {
  const char* name = "VNMapComponent";
  // The base class has to be in the table before a subclass names it as parent, and it may already
  // have been added by another registration.
  if (!table.contains("WXComponent")) table.add<WXComponent>("WXComponent", "NSObject");
  table.add<VNMapComponent>(name, "WXComponent");
  using C = VNMapComponent;
  // One colon takes the callback alone, two take an argument and the callback. A new method needs
  // its entry here to be exported.
  const std::pair<const char*, void (C::*)(const WXMethodCall&)> methods[] = {
      {"getCenterLocation:", &C::getCenterLocation}, {"getUserLocation:", &C::getUserLocation},
      {"getRegion:", &C::getRegion},                 {"getScale:", &C::getScale},
      {"getSkew:", &C::getSkew},                     {"getRotate:", &C::getRotate},
      {"includePoints::", &C::includePoints},        {"moveToLocation::", &C::moveToLocation},
      {"translateMarker::", &C::translateMarker},    {"moveAlong::", &C::moveAlong},
      {"addGroundOverlay::", &C::addGroundOverlay},  {"updateGroundOverlay::", &C::updateGroundOverlay},
      {"removeGroundOverlay::", &C::removeGroundOverlay}, {"addMarkers::", &C::addMarkers},
      {"removeMarkers::", &C::removeMarkers},        {"initMarkerCluster::", &C::initMarkerCluster},
      {"on::", &C::on},                              {"setLocMarkerIcon::", &C::setLocMarkerIcon},
  };
  for (const auto& [selector, fn] : methods) WXExportedMethods::exportMethod(name, selector, fn);
  NativePageEngine::shared().registerComponent("map", name);
  // The plain container whose children in the slot "callout" are the map's custom callouts.
  NativePageEngine::shared().registerComponent("cover-view", "WXComponent");
}
