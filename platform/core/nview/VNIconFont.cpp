/*
 * Shares one icon font object and builds fonts of the asked size from its file's family.
 */
#include "platform/core/nview/VNIconFont.h"

#include <mutex>
#include <optional>

#include "platform/core/nview/H5CoreTool.h"

namespace {
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core
}  // namespace

VNIconFont& VNIconFont::sharedInstance() {
  static VNIconFont font;
  return font;
}

VNIconFont::VNIconFont() : iconFontPath_(kFontFile) {}

UIFont VNIconFont::fontOfSize(double size) {
  static std::once_flag once;
  static std::optional<std::string> family;
  // Threads arriving together wait here for one registration; an empty result is kept, and "DejaVu
  // Sans" then stands in.
  std::call_once(once, [this] { family = H5CoreTool::dynamicLoadFont(iconFontPath_); });
  return UIFont::fontWithName(family.value_or("DejaVu Sans"), size);
}
