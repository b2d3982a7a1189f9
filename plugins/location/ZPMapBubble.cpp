/*
 * Reads a bubble's label and icon from page JSON; a dictionary without either key still gives a
 * bubble, with empty texts and no picture.
 */
#include "plugins/location/ZPMapBubble.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

std::optional<ZPMapBubble> ZPMapBubble::bubbleWithJSON(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  ZPMapBubble bubble;
  bubble.label = ZPPluginParamHelper::getStringValueInDict(value, "label", "");
  bubble.icon = ZPPluginParamHelper::getStringValueInDict(value, "icon", "");
  return bubble;
}
