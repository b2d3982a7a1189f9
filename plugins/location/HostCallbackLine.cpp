/*
 * Linear scan that needs each line to be an object: value() throws otherwise.
 */
#include "plugins/location/HostCallbackLine.h"

nlohmann::json callbackTo(const std::vector<nlohmann::json>& lines, const std::string& id) {
  for (const auto& l : lines)
    if (l.value("callback", "") == id) return l;
  return nullptr;
}
