#pragma once
// Font files that pages bring: registered with the font configuration so text drawn later
// can name their family. Any thread; registration is process-wide and stays. The calling
// thread's text layouts see a loaded family at once (native views load and draw on the
// main thread).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class H5CoreTool {
 public:
  // Registers the font file; its family name, or none when the file is no font.
  static std::optional<std::string> dynamicLoadFont(const std::string& path);
  // What the file holds: {"name": family, "style", "path"}; null when it is no font.
  static nlohmann::json dynamicLoadFontMeta(const std::string& path);
};
