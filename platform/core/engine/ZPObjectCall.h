#pragma once
// How the core hands a plugin's page calls to the native objects the plugin keeps by id (map
// views, shapes, routes, searches...). An object that has the operation itself
// ("updateObject:", "updateObjectSync:", "setStyles:", each taking the call value) gets the
// value as it is; otherwise a call value [method name, argument array] goes to the object's
// operation named after the method with "JS:" added (setZoom: "setZoomJS:"), which takes the
// argument array and answers a result for the page (or none). Malformed values and missing
// operations do nothing and answer none. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"

class NSObject;

class ZPObjectCall {
 public:
  // The signature of the "<method>JS:" operations.
  using JSOperation = ZPSyncResult(const nlohmann::json& args);

  static void updateObject(NSObject& object, const nlohmann::json& callValue);
  static ZPSyncResult updateObjectSync(NSObject& object, const nlohmann::json& callValue);
  static void setStyles(NSObject& object, const nlohmann::json& styles);
  // The "<method>JS:" operation of a method name with the arguments.
  static ZPSyncResult callJS(NSObject& object, const std::string& method, const nlohmann::json& args);
};
