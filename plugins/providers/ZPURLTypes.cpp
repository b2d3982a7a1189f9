/*
 * Looks up a URL scheme by the name of its URL type in the main bundle's information property
 * list, walking the types in their listed order.
 */
#include "plugins/providers/ZPURLTypes.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringCase.h"

std::optional<std::string> firstSchemeOfURLType(const std::string& name) {
  using P = ZPPluginParamHelper;
  const auto types = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.is_array()) return std::nullopt;
  const std::string wanted = lowercaseString(name);
  for (const auto& type : types) {
    auto typeName = P::stringValueOrNone(P::member(type, "CFBundleURLName"));
    if (!typeName || lowercaseString(*typeName) != wanted) continue;
    // The first type with the name decides: when it has no scheme the answer is none, and later
    // types of the same name are not tried.
    return P::stringValueOrNone(P::at(P::member(type, "CFBundleURLSchemes"), 0));
  }
  return std::nullopt;
}
