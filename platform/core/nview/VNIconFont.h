#pragma once
// The core's icon font: where its file lies and the font to draw its glyphs in (the file is
// registered once, through H5CoreTool::dynamicLoadFont). The glyphs are characters of the
// DejaVu faces every machine has. Any thread.
#include <string>

#include "platform/ui/UIFont.h"

inline constexpr const char* kVNIconTextCodeClose = "\u00D7";    // multiplication sign
inline constexpr const char* kVNIconTextCodeForward = "\u203A";  // single right angle quotation mark
inline constexpr const char* kVNIconTextCodeBack = "\u2039";     // single left angle quotation mark

class VNIconFont {
 public:
  static VNIconFont& sharedInstance();
  const std::string& iconFontPath() const { return iconFontPath_; }
  // The icon font at `size`, its file registered on first use.
  UIFont fontOfSize(double size);

 private:
  VNIconFont();
  std::string iconFontPath_;
};
