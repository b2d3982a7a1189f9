#pragma once
// Font files the app brings at run time (pages' fonts): added for the whole process, so the
// renderer and TextLayout draw with them on every thread that makes its font map afterwards.
#include <optional>
#include <string>

struct FontFace {
  std::string family;
  std::string style;
};

class AppFonts {
 public:
  // The file's first face; nullopt when it holds no font.
  static std::optional<FontFace> describe(const std::string& path);
  // Adds the file's fonts; its first face, or nullopt when it holds none or cannot be added.
  static std::optional<FontFace> add(const std::string& path);
};
