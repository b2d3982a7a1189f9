/*
 * Checks the whole list first, then replaces the preferred languages in a copy of the device's
 * profile and sets that copy, so a bad line changes nothing and the profile's other fields are
 * kept.
 */
#include "platform/device/LanguagesHostControl.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"

HostLineAnswer LanguagesHostControl::serve(const nlohmann::json& line) {
  const auto& languages = line["languages"];
  const bool texts = languages.is_array() && !languages.empty() && languages.size() <= 16 &&
                     std::all_of(languages.begin(), languages.end(), [](const nlohmann::json& l) {
                       // `is_string` must come first: `get_ref` throws on another type. Sizes
                       // count bytes.
                       return l.is_string() && !l.get_ref<const std::string&>().empty() &&
                              l.get_ref<const std::string&>().size() <= 35;
                     });
  if (!texts) return hostLineError("\"languages\" takes a list of 1 to 16 language names such as \"zh-Hans-CN\"");
  auto profile = Device::current().profile();
  profile.preferredLanguages = languages.get<std::vector<std::string>>();
  Device::current().setProfile(profile);
  return {};
}
