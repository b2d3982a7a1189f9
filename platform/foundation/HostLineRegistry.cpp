#include "platform/foundation/HostLineRegistry.h"

#include <nlohmann/json.hpp>

HostLineRegistry& HostLineRegistry::shared() {
  static HostLineRegistry registry;
  return registry;
}

void HostLineRegistry::add(const std::string& key, Handler handler) {
  auto [place, added] = indexOfKey_.try_emplace(key, handlers_.size());
  if (added) handlers_.push_back(std::move(handler));
  else handlers_[place->second] = std::move(handler);
}

// A line holds a handful of keys and the registry dozens, so the line's keys are looked up.
const HostLineRegistry::Handler* HostLineRegistry::handlerFor(const nlohmann::json& line) const {
  if (!line.is_object()) return nullptr;
  const Handler* first = nullptr;
  size_t firstIndex = handlers_.size();
  for (const auto& entry : line.items()) {
    auto place = indexOfKey_.find(entry.key());
    if (place != indexOfKey_.end() && place->second < firstIndex) {
      firstIndex = place->second;
      first = &handlers_[firstIndex];
    }
  }
  return first;
}
