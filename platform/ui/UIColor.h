#pragma once
// A colour as red, green, blue and alpha in 0..1.
struct UIColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const UIColor&) const = default;

  static UIColor whiteColor() { return {1, 1, 1, 1}; }
  static UIColor blackColor() { return {0, 0, 0, 1}; }
  static UIColor clearColor() { return {0, 0, 0, 0}; }
};
