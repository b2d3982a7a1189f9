/*
 * Builds an AppBundle from the JSON files of one folder. The path is made absolute first, since
 * each file name is appended to it; then app.json supplies the identity, three optional files fill
 * plain JSON fields, and features.json becomes a map of plugin entries. readJSON does the file
 * access, and the first error it or a later check reports ends the load, so no partly filled
 * bundle is returned.
 */
#include "platform/core/bundle/AppBundle.h"

#include <filesystem>

#include "platform/foundation/FileUtil.h"

namespace {
constexpr const char* kDomain = "AppBundleErrorDomain";

// A missing optional file is an empty object; a malformed one is an error.
template <class JSON = nlohmann::json>
Result<JSON> readJSON(const std::string& file, bool required) {
  auto bytes = readFileBytes(file);
  if (!bytes) {
    if (required) return NSError::make(kDomain, 1, "missing " + file);
    return JSON::object();
  }
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which
  // the next test refuses along with arrays and plain values.
  auto json = JSON::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!json.is_object()) return NSError::make(kDomain, 2, "not a JSON object: " + file);
  return json;
}
}  // namespace

Result<AppBundle> AppBundle::load(const std::string& path) {
  AppBundle bundle;
  std::error_code ec;
  bundle.path = std::filesystem::absolute(path, ec).lexically_normal().string();
  while (bundle.path.size() > 1 && bundle.path.back() == '/') bundle.path.pop_back();

  auto app = readJSON(bundle.path + "/app.json", true);
  if (!app) return app.error();
  if (!app.value().contains("id") || !app.value()["id"].is_string())
    return NSError::make(kDomain, 3, "app.json has no text \"id\"");
  bundle.appID = app.value()["id"].get<std::string>();
  bundle.name = app.value().value("name", bundle.appID);
  bundle.manifest = app.value();

  for (auto [file, target] : {std::pair{"settings.json", &bundle.settings}, std::pair{"Info.json", &bundle.infoPlist},
                              std::pair{"strings.json", &bundle.strings}}) {
    auto json = readJSON(bundle.path + "/" + file, false);
    if (!json) return json.error();
    *target = std::move(json).value();
  }

  auto features = readJSON<nlohmann::ordered_json>(bundle.path + "/features.json", false);  // keeps "extends" in order
  if (!features) return features.error();
  for (const auto& [name, entry] : features.value().items()) {
    QLRFeatureInfo info;
    info.name = name;
    // Two forms are accepted: a bare text is the class name alone, while an object needs a text
    // "class" and may add the other keys. Anything else fails the whole load rather than skipping
    // the feature.
    if (entry.is_string()) {
      info.className = entry.get<std::string>();
    } else if (entry.is_object() && entry.contains("class") && entry["class"].is_string()) {
      info.className = entry["class"].get<std::string>();
      info.autostart = entry.value("autostart", false);
      info.argument = entry.value("argument", std::string());
      if (entry.contains("extends")) info.extends = entry["extends"];
    } else {
      return NSError::make(kDomain, 4, "features.json: bad entry for " + name);
    }
    bundle.features.emplace(name, std::move(info));
  }
  return bundle;
}
