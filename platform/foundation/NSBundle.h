#pragma once
// A bundle: a folder of resources. The main bundle is the app's (the core sets it when it
// loads the app bundle), with its information-property-list keys; bundles by path are
// resource folders inside or beside it. Any thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class NSBundle {
 public:
  static NSBundle& mainBundle();
  // The bundle of the folder at `path`; null when there is no such folder.
  static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
  // The bundle that holds the program's code: the folder of the running executable, beside
  // which the code's resource bundles are installed. Every class is linked into it.
  static std::shared_ptr<NSBundle> bundleForClass(const std::string& className);
  void setBundle(std::string path, nlohmann::json infoDictionary);

  std::string bundlePath() const;
  // The resource "name.type" (a file or a folder) in the bundle folder, or in its
  // subfolder `directory`, when it exists.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                             const std::string& directory = {}) const;
  nlohmann::json objectForInfoDictionaryKey(const std::string& key) const;
  nlohmann::json infoDictionary() const;
  // The app's texts are localised by the core, so this is the information dictionary too.
  nlohmann::json localizedInfoDictionary() const { return infoDictionary(); }
  std::string bundleIdentifier() const;

  // Localised texts: a localisation folder "<language>.lproj" holds the table strings.json
  // ({KEY: TEXT}). The localisations the bundle holds ("en" for en.lproj), sorted.
  std::vector<std::string> localizations() const;
  // Of `available`, the localisation that serves the first of the user's `preferences`
  // (languages such as "zh-Hans-CN", first preferred first) that any of them serves: the
  // language as given, then without its region, then without its script; Chinese without a
  // script goes by its region (Taiwan, Hong Kong and Macao traditional, else simplified).
  // "en" when none serves, or the first available; nullopt when none is available.
  static std::optional<std::string> preferredLocalization(const std::vector<std::string>& available,
                                                          const std::vector<std::string>& preferences);
  // The text for `key` in the table of the localisation folder `localization`, or in the
  // bundle's own strings.json when `localization` is empty (a bundle that is itself a
  // localisation folder); nullopt when the table has none. Each table is read once.
  std::optional<std::string> localizedStringForKey(const std::string& key, const std::string& localization = {}) const;

 private:
  mutable std::mutex mutex_;
  std::string path_;              // guarded by mutex_
  nlohmann::json info_ = nlohmann::json::object();  // guarded by mutex_
};
