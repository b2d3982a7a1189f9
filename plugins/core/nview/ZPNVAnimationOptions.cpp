/*
 * Turns a page's options into a transition type and a length in seconds, keeping the defaults for
 * whatever it cannot use.
 */
#include "plugins/core/nview/ZPNVAnimationOptions.h"

#include <strings.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"

namespace {
bool sameIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
}  // namespace

ZPNVAnimationOptions ZPNVAnimationOptions::optionsWithJSON(const nlohmann::json& json) {
  ZPNVAnimationOptions options;
  if (!json.is_object()) return options;
  const std::string type = ZPPluginParamHelper::getStringValueInDict(json, g_qlr_string_type, "");
  // "pop-in" needs no branch: like an unknown word, it leaves the default PopIn.
  if (sameIgnoringCase(type, "pop-out")) options.type = PopOut;
  else if (sameIgnoringCase(type, g_qlr_string_slide_in_right)) options.type = SlideInRight;
  else if (sameIgnoringCase(type, g_qlr_string_slide_out_right)) options.type = SlideOutRight;
  // The fallback is in milliseconds too, so 300 becomes 0.3 and 120.5 becomes 0.1205.
  options.duration = ZPPluginParamHelper::getFloatValueInDict(json, g_qlr_string_duration, 300) / 1000;
  return options;
}
