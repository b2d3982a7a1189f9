/*
 * Takes map search calls from page script and passes them on: the four search methods hand the
 * first argument and a wrapped page callback to one search object, made on first use and then
 * kept. The maps app hand-off is handled here instead; it checks its own options and finishes on a
 * later turn of the main queue. The registration function files the class and its methods under
 * the class name, then gives pages a shorter module name to call them by.
 */
#include "plugins/location/VNMapModule.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/location/MKMapItem.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/VNZeliCallbackUtility.h"
#include "platform/pageengine/WXExportedMethods.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/VNMapSearchAPI.h"

using json = nlohmann::json;

namespace {
// The page callback, once, without keep-alive; nothing when the page gave none.
VNMapModuleProtocol::Completion callbackOnce(const WXMethodCall& call) {
  // The callback is copied out of the call, so an answer that comes after the method has returned
  // does not depend on the WXMethodCall still being there.
  return [callback = call.callback](const json& result) {
    if (callback) callback(result, false);
  };
}

// A coordinate given as a number or a numeric text; 0 otherwise.
double coordinateValue(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it reads no number, which gives 0 here. Text after a
    // number is ignored, so "39.25 N" reads as 39.25.
    return end == text.c_str() ? 0 : d;
  }
  return 0;
}
}  // namespace

VNMapSearchAPI& VNMapModule::search() {
  if (!search_) search_ = std::make_shared<VNMapSearchAPI>();
  return *search_;
}

void VNMapModule::reverseGeocode(const WXMethodCall& call) { search().reverseGeocode(call.argument(0), callbackOnce(call)); }
void VNMapModule::poiSearchNearBy(const WXMethodCall& call) { search().poiSearchNearBy(call.argument(0), callbackOnce(call)); }
void VNMapModule::poiKeywordsSearch(const WXMethodCall& call) {
  search().poiKeywordsSearch(call.argument(0), callbackOnce(call));
}
void VNMapModule::inputTipsSearch(const WXMethodCall& call) { search().inputTipsSearch(call.argument(0), callbackOnce(call)); }

json VNMapModule::getProvider(const WXMethodCall&) { return search().getProvider(); }

void VNMapModule::openSystemMapNavigation(const WXMethodCall& call) {
  const json& options = call.argument(0);
  auto done = callbackOnce(call);
  // The keys must be known to exist before the lookups below: operator[] on a const json has no
  // defined result for a missing key.
  if (!options.is_object() || !options.contains("longitude") || !options.contains("latitude"))
    return done(VNZeliCallbackUtility::errorResult(-1, std::nullopt));
  const CLLocationCoordinate2D coordinate{coordinateValue(options["latitude"]), coordinateValue(options["longitude"])};
  auto destination = std::make_shared<MKMapItem>(MKPlacemark(coordinate, nullptr));
  if (options.contains("name") && options["name"].is_string()) destination->setName(options["name"].get<std::string>());
  auto current = MKMapItem::mapItemForCurrentLocation();
  // The lambda holds the items and the completion but not the module, so the hand-off still runs
  // if the module is released before the main queue gets to it.
  DispatchQueue::main()->async([destination, current, done] {
    MKMapItem::openMapsWithItems({current, destination}, {{MKLaunchOptionsDirectionsModeKey, MKLaunchOptionsDirectionsModeDriving},
                                                         {MKLaunchOptionsShowsTrafficKey, false}});
    destination->openInMapsWithLaunchOptions(nullptr);
    done(VNZeliCallbackUtility::success());
  });
}

void registerVNMapModule(ClassTable& table) {
  table.add<VNMapModule>("VNMapModule", "NSObject");
  const std::string name = "VNMapModule";
  WXExportedMethods::exportMethod(name, "reverseGeocode::", &VNMapModule::reverseGeocode);
  WXExportedMethods::exportMethod(name, "poiSearchNearBy::", &VNMapModule::poiSearchNearBy);
  WXExportedMethods::exportMethod(name, "poiKeywordsSearch::", &VNMapModule::poiKeywordsSearch);
  WXExportedMethods::exportMethod(name, "inputTipsSearch::", &VNMapModule::inputTipsSearch);
  WXExportedMethods::exportMethod(name, "openSystemMapNavigation::", &VNMapModule::openSystemMapNavigation);
  WXExportedMethods::exportSyncMethod(name, "getProvider", &VNMapModule::getProvider);
  NativePageEngine::shared().registerModule("mapSearch", name);
}
