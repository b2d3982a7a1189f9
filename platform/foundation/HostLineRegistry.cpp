#include "platform/foundation/HostLineRegistry.h"

#include <algorithm>

#include <nlohmann/json.hpp>

HostLineRegistry& HostLineRegistry::shared() {
  static HostLineRegistry registry;
  return registry;
}

void HostLineRegistry::add(const std::string& key, Handler handler) {
  auto same = std::find_if(handlers_.begin(), handlers_.end(), [&](const auto& entry) { return entry.first == key; });
  if (same != handlers_.end()) same->second = std::move(handler);
  else handlers_.emplace_back(key, std::move(handler));
}

const HostLineRegistry::Handler* HostLineRegistry::handlerFor(const nlohmann::json& line) const {
  if (!line.is_object()) return nullptr;
  for (const auto& [key, handler] : handlers_)
    if (line.contains(key)) return &handler;
  return nullptr;
}
