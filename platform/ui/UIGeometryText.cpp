/*
 * Writes points as "{x, y}" and parses them back, with sizes going through the point functions as
 * width and height.
 */
#include "platform/ui/UIGeometryText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
std::string number(double v) {
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (std::isnan(v)) return "nan";
  // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of room
  // here.
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}
}  // namespace

std::string NSStringFromCGPoint(CGPoint point) { return "{" + number(point.x) + ", " + number(point.y) + "}"; }

CGPoint CGPointFromString(const std::string& text) {
  // The comma is searched for from the brace onward, so one in front of it is ignored.
  const auto open = text.find('{'), comma = text.find(',', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || comma == std::string::npos || text.find('}', comma) == std::string::npos) return {};
  char* end = nullptr;
  const double x = std::strtod(text.c_str() + open + 1, &end);
  // strtod leaves end at its start when it finds no number, as in "{a, b}".
  if (end == text.c_str() + open + 1) return {};
  const char* yStart = text.c_str() + comma + 1;
  const double y = std::strtod(yStart, &end);
  if (end == yStart) return {};
  return CGPointMake(x, y);
}

std::string NSStringFromCGSize(CGSize size) { return NSStringFromCGPoint(CGPointMake(size.width, size.height)); }

CGSize CGSizeFromString(const std::string& text) {
  const CGPoint p = CGPointFromString(text);
  return CGSizeMake(p.x, p.y);
}
