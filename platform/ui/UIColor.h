#pragma once
// A colour as red, green, blue and alpha in 0..1, with the platform's named colours and the
// CSS colour texts pages send ("#rgb", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()", names).
// A pattern colour tiles an image instead (its components stay those of black). A plain
// value: any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/CGColor.h"

class UIImage;

struct UIColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  // The upright pixels of a pattern colour's image and its pixels per point; none for a
  // plain colour. Two pattern colours are the same when they tile the same pixels.
  std::shared_ptr<const CGImage> patternImage = {};
  double patternScale = 1;
  bool operator==(const UIColor&) const = default;

  // Null image: no colour.
  static std::optional<UIColor> colorWithPatternImage(const std::shared_ptr<UIImage>& image);
  ::CGColor CGColor() const { return {red, green, blue, alpha, patternImage, patternScale}; }

  static UIColor colorWithRed(double r, double g, double b, double a) { return {r, g, b, a}; }
  static UIColor colorWithWhite(double white, double a) { return {white, white, white, a}; }
  static UIColor whiteColor() { return {1, 1, 1, 1}; }
  static UIColor blackColor() { return {0, 0, 0, 1}; }
  static UIColor clearColor() { return {0, 0, 0, 0}; }
  static UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
  static UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static UIColor redColor() { return {1, 0, 0, 1}; }
  static UIColor greenColor() { return {0, 1, 0, 1}; }
  static UIColor blueColor() { return {0, 0, 1, 1}; }
  static UIColor systemBlueColor() { return {0, 122 / 255.0, 1, 1}; }
  static UIColor systemGrayColor() { return {142 / 255.0, 142 / 255.0, 147 / 255.0, 1}; }

  UIColor colorWithAlphaComponent(double a) const { return {red, green, blue, a, patternImage, patternScale}; }

  // colorWithCSS: empty for text that is not a CSS colour.
  static std::optional<UIColor> colorWithCSS(std::string_view css);
  // The colour as CSS text: "#rrggbb" when opaque, else "rgba(r,g,b,a)".
  std::string CSSColor() const;
};
