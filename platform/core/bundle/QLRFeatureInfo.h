#pragma once
// One entry of the feature list: the name pages call and the plugin class behind it.
#include <string>

#include <nlohmann/json.hpp>

struct QLRFeatureInfo {
  std::string name;
  std::string className;
  bool autostart = false;         // created with the app and told onAppStarted: before any page calls
  std::string argument;           // the entry's free-form argument
  // Further per-feature tables, in the order features.json lists them (providers are built
  // in that order).
  nlohmann::ordered_json extends = nlohmann::ordered_json::object();
};
