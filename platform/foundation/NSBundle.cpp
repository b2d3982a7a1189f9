/*
 * Answers for an app's folder: its path, info dictionary, resources and translated strings.
 * setBundle fills a bundle, and mutex_ guards the path and dictionary, which are handed out as
 * copies. Other methods get the path through bundlePath, so that lock is not held while the disk
 * is read. The names localizations finds fit preferredLocalization, whose answer fits
 * localizedStringForKey.
 */
#include "platform/foundation/NSBundle.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace {
// Strings tables by file, read once: they are resources of the program, not of pages. Entries
// never change once made, so a reference stays good outside the lock.
const nlohmann::json& stringsTable(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, nlohmann::json> tables;
  std::lock_guard lock(mutex);
  auto it = tables.find(file);
  if (it == tables.end()) {
    std::ifstream in(file);
    // A missing file, broken JSON or a table that is no object all end as an empty object, and
    // that is remembered too: a file added later is not seen.
    auto table = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
    it = tables.emplace(file, table.is_object() ? std::move(table) : nlohmann::json::object()).first;
  }
  return it->second;
}

// One spelling for comparing: "zh_Hans" and "zh-hans" both become "zh-hans".
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return c == '_' ? '-' : std::tolower(c); });
  return text;
}

// The localisations that serve a language, best first: "zh-hans-cn", "zh-hans", "zh".
std::vector<std::string> localizationsServing(const std::string& language) {
  std::vector<std::string> parts;
  // Runs at least once, even for an empty language, so parts[0] exists. The end of the text counts
  // as a dash: "zh-tw" gives "zh" and "tw".
  for (size_t start = 0; start <= language.size();) {
    const size_t dash = std::min(language.find('-', start), language.size());
    parts.push_back(language.substr(start, dash - start));
    start = dash + 1;
  }
  std::vector<std::string> names{language};
  // A second part of four characters is taken as a script, as "hans" in "zh-hans-cn".
  const bool scripted = parts.size() > 1 && parts[1].size() == 4;
  if (scripted) names.push_back(parts[0] + "-" + parts[1]);
  // Chinese without a script gets one from its region: "zh-tw" is served by "zh-tw", "zh-hant",
  // "zh"; "zh-cn" and plain "zh" get "zh-hans".
  if (parts[0] == "zh" && !scripted) {
    const std::string region = parts.size() > 1 ? parts[1] : "";
    names.push_back(region == "tw" || region == "hk" || region == "mo" ? "zh-hant" : "zh-hans");
  }
  names.push_back(parts[0]);
  return names;
}
}  // namespace

NSBundle& NSBundle::mainBundle() {
  static NSBundle bundle;
  return bundle;
}

void NSBundle::setBundle(std::string path, nlohmann::json infoDictionary) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  info_ = infoDictionary.is_object() ? std::move(infoDictionary) : nlohmann::json::object();
}

std::string NSBundle::bundlePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_directory(path, ec)) return nullptr;
  auto bundle = std::make_shared<NSBundle>();
  bundle->setBundle(path, nlohmann::json::object());
  return bundle;
}

// The class name is not used: the answer is the folder of the running program, or null when the
// link cannot be read.
std::shared_ptr<NSBundle> NSBundle::bundleForClass(const std::string&) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? nullptr : bundleWithPath(exe.parent_path().string());
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  // Name "icon", type "png" and directory "img" look for img/icon.png in the bundle.
  std::string file = bundlePath() + "/" + (directory.empty() ? "" : directory + "/") + name +
                     (type.empty() ? "" : "." + type);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  return file;
}

nlohmann::json NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = info_.find(key);
  // A missing key gives JSON null, which bundleIdentifier turns into an empty string.
  return it == info_.end() ? nlohmann::json() : *it;
}

nlohmann::json NSBundle::infoDictionary() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::string NSBundle::bundleIdentifier() const {
  auto id = objectForInfoDictionaryKey("CFBundleIdentifier");
  return id.is_string() ? id.get<std::string>() : std::string();
}

std::vector<std::string> NSBundle::localizations() const {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(bundlePath(), ec))
    if (entry.path().extension() == ".lproj" && entry.is_directory(ec)) found.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting makes preferredLocalization's last resort, the first
  // name, repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> NSBundle::preferredLocalization(const std::vector<std::string>& available,
                                                           const std::vector<std::string>& preferences) {
  if (available.empty()) return std::nullopt;
  // The name must be lowered already. The match keeps its own spelling, since
  // localizedStringForKey builds a folder name from it.
  auto find = [&](const std::string& name) -> std::optional<std::string> {
    for (const auto& a : available)
      if (lowered(a) == name) return a;
    return std::nullopt;
  };
  // All fallbacks of one language come before the next language: "fr-CA", "de" against available
  // "de", "fr" chooses "fr".
  for (const auto& language : preferences)
    for (const auto& name : localizationsServing(lowered(language)))
      if (auto match = find(name)) return match;
  if (auto english = find("en")) return english;
  return available.front();
}

std::optional<std::string> NSBundle::localizedStringForKey(const std::string& key, const std::string& localization) const {
  // Without a localization, the strings.json directly in the bundle is read.
  const std::string folder = localization.empty() ? bundlePath() : bundlePath() + "/" + localization + ".lproj";
  const auto& table = stringsTable(folder + "/strings.json");
  auto it = table.find(key);
  if (it == table.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
