#pragma once
// An app bundle on disk: app.json (id, name), settings.json (engine settings),
// features.json (feature name -> plugin class), Info.json (property-list keys),
// strings.json (localised texts) and the www/ folder. Loading has no side effects.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/QLRFeatureInfo.h"
#include "platform/foundation/NSError.h"

struct AppBundle {
  std::string path;
  std::string appID;
  std::string name;
  nlohmann::json settings = nlohmann::json::object();
  std::map<std::string, QLRFeatureInfo> features;
  nlohmann::json infoPlist = nlohmann::json::object();
  nlohmann::json strings = nlohmann::json::object();
  nlohmann::json manifest = nlohmann::json::object();  // the whole app.json

  std::string wwwPath() const { return path + "/www"; }
  static Result<AppBundle> load(const std::string& path);
};
