#pragma once
// Every text goes through here: developer texts (errors, notices) and user texts (shown on
// screen), looked up in the bundle's strings.json ({"dev": {...}, "user": {...}}); a key
// without a translation is its own text. Any thread.
#include <string>

#include <nlohmann/json_fwd.hpp>

class VNLocalizable {
 public:
  static void load(const nlohmann::json& strings);
  static std::string devLocalizedStringForKey(const std::string& key);
  static std::string userLocalizedStringForKey(const std::string& key);
  // The runtime's current localisation: the phone's first preferred language ("en-US").
  static std::string currentLocalization();
};
