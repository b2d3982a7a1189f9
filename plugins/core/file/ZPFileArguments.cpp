/*
 * Looks up action values through one shared helper, so text reading builds on the slot lookup and
 * treats missing and non-string values alike.
 */
#include "plugins/core/file/ZPFileArguments.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

namespace ZPFileArguments {
const nlohmann::json& slot(const nlohmann::json& values, size_t index) { return ZPPluginParamHelper::at(values, index); }

std::optional<std::string> textAt(const nlohmann::json& values, size_t index) {
  const auto& v = slot(values, index);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}
}  // namespace ZPFileArguments
