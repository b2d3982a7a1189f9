#pragma once
// One entry of the feature list: the name pages call and the plugin class behind it.
#include <string>

#include <nlohmann/json.hpp>

struct QLRFeatureInfo {
  std::string name;
  std::string className;
  bool autostart = false;         // created with the app and told onAppStarted: before any page calls
  std::string argument;           // the entry's free-form argument
  nlohmann::json extends = nlohmann::json::object();  // further per-feature tables
};
