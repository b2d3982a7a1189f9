#include "platform/graphics/AppFonts.h"

#include <mutex>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/graphics/FontConfiguration.h"

namespace {
std::mutex& fontMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

std::optional<FontFace> AppFonts::describe(const std::string& path) {
  if (path.empty()) return std::nullopt;
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!pattern) return std::nullopt;
  FontFace face;
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch && value)
    face.family = reinterpret_cast<const char*>(value);
  if (FcPatternGetString(pattern, FC_STYLE, 0, &value) == FcResultMatch && value)
    face.style = reinterpret_cast<const char*>(value);
  FcPatternDestroy(pattern);
  if (face.family.empty()) return std::nullopt;
  return face;
}

std::optional<FontFace> AppFonts::add(const std::string& path) {
  auto face = describe(path);
  if (!face) return std::nullopt;
  FontConfiguration::install();
  std::lock_guard lock(fontMutex());
  FcConfig* config = FcConfigGetCurrent();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) return std::nullopt;
  // The text library caches what the configuration held: this thread's font map (the one
  // native views draw with, on the main thread) looks again. Maps that other threads made
  // earlier keep their old view of the fonts.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return face;
}
