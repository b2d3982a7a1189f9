/*
 * Reads one value from the running core's raw settings; without a core or its settings the result
 * is none, as for a missing key.
 */
#include "plugins/providers/ZPProviderSettings.h"

#include "platform/core/engine/QLRCore.h"

std::optional<std::string> providerSetting(const std::string& key) {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  if (!settings) return std::nullopt;
  auto found = settings->raw.find(key);
  if (found == settings->raw.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}
