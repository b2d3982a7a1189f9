#pragma once
// The native-page map search module ("mapSearch"): geocoding, place search and input tips
// through its VNMapSearchAPI, the hand-off to the phone's maps app, and the provider's name.
// Main thread only; the page instance owns the module, the module its search object.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/pageengine/WXMethodCall.h"
#include "platform/pageengine/WXModuleProtocol.h"
#include "platform/runtime/NSObject.h"

class ClassTable;
class VNMapSearchAPI;

class VNMapModule : public NSObject, public WXModuleProtocol {
 public:
  void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) override { weexInstance_ = std::move(instance); }
  std::shared_ptr<WXSDKInstance> weexInstance() const { return weexInstance_.lock(); }

  // Exported: each takes (options, callback).
  void reverseGeocode(const WXMethodCall& call);
  void poiSearchNearBy(const WXMethodCall& call);
  void poiKeywordsSearch(const WXMethodCall& call);
  void inputTipsSearch(const WXMethodCall& call);
  void openSystemMapNavigation(const WXMethodCall& call);
  nlohmann::json getProvider(const WXMethodCall& call);

  VNMapSearchAPI& search();

 private:
  std::weak_ptr<WXSDKInstance> weexInstance_;
  std::shared_ptr<VNMapSearchAPI> search_;
};

// The class, its exported methods and the module name "mapSearch".
void registerVNMapModule(ClassTable& table);
