#pragma once
// A font: family, size in points and weight. The system font is the bundled sans face, so
// text measures and renders the same on every machine. A plain value: any thread.
#include <string>

struct UIFont {
  std::string familyName = "DejaVu Sans";
  double pointSize = 17;
  bool bold = false;
  bool italic = false;
  bool operator==(const UIFont&) const = default;

  static UIFont systemFontOfSize(double size) { return {"DejaVu Sans", size, false, false}; }
  static UIFont boldSystemFontOfSize(double size) { return {"DejaVu Sans", size, true, false}; }
  static UIFont italicSystemFontOfSize(double size) { return {"DejaVu Sans", size, false, true}; }
  // Names such as "Helvetica-Bold": the family before the dash, the style after it.
  static UIFont fontWithName(const std::string& name, double size);
  UIFont fontWithSize(double size) const { return {familyName, size, bold, italic}; }
  double lineHeight() const;
};
