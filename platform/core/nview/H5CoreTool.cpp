#include "platform/core/nview/H5CoreTool.h"

#include <mutex>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace {
std::mutex& fontMutex() {
  static std::mutex mutex;
  return mutex;
}

// The first face's family and style of the file; false when it holds no font.
bool describe(const std::string& path, std::string& family, std::string& style) {
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!pattern) return false;
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch && value)
    family = reinterpret_cast<const char*>(value);
  if (FcPatternGetString(pattern, FC_STYLE, 0, &value) == FcResultMatch && value)
    style = reinterpret_cast<const char*>(value);
  FcPatternDestroy(pattern);
  return !family.empty();
}
}  // namespace

std::optional<std::string> H5CoreTool::dynamicLoadFont(const std::string& path) {
  std::string family, style;
  if (path.empty() || !describe(path, family, style)) return std::nullopt;
  std::lock_guard lock(fontMutex());
  FcConfig* config = FcConfigGetCurrent();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) return std::nullopt;
  // The text library caches what the configuration held: this thread's font map (the one
  // native views draw with, on the main thread) looks again. Maps that other threads made
  // earlier keep their old view of the fonts.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return family;
}

nlohmann::json H5CoreTool::dynamicLoadFontMeta(const std::string& path) {
  std::string family, style;
  if (path.empty() || !describe(path, family, style)) return nullptr;
  return {{"name", family}, {"style", style}, {"path", path}};
}
