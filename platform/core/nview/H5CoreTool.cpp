/*
 * Passes font files to AppFonts and turns its answer into what pages get: a family name or a JSON
 * description, with none or null for no face.
 */
#include "platform/core/nview/H5CoreTool.h"

#include "platform/graphics/AppFonts.h"

std::optional<std::string> H5CoreTool::dynamicLoadFont(const std::string& path) {
  auto face = AppFonts::add(path);
  if (!face) return std::nullopt;
  return face->family;
}

nlohmann::json H5CoreTool::dynamicLoadFontMeta(const std::string& path) {
  auto face = AppFonts::describe(path);
  if (!face) return nullptr;
  return {{"name", face->family}, {"style", face->style}, {"path", path}};
}
