/*
 * Turns CSS colour text into components and back, and wraps an image's pixels as a pattern colour.
 * colorWithCSS strips whitespace and lowercases the text, then chooses by its start: hex digits,
 * rgba or rgb arguments, or a name from the table. Each parser gives a complete colour or none, so
 * one bad part rejects the whole text. CSSColor writes the four components only; a pattern image
 * is not carried into the text.
 */
#include "platform/ui/UIColor.h"

#include "platform/ui/UIImage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Names are compared exactly with text already in lower case, so an entry with a capital would
// never match.
struct Named {
  const char* name;
  uint32_t rgb;
};
// CSS names in use by pages; "transparent" is handled apart.
constexpr Named kNames[] = {
    {"black", 0x000000},   {"white", 0xffffff},     {"red", 0xff0000},       {"green", 0x008000},
    {"blue", 0x0000ff},    {"yellow", 0xffff00},    {"cyan", 0x00ffff},      {"aqua", 0x00ffff},
    {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff},   {"gray", 0x808080},      {"grey", 0x808080},
    {"silver", 0xc0c0c0},  {"maroon", 0x800000},    {"olive", 0x808000},     {"lime", 0x00ff00},
    {"teal", 0x008080},    {"navy", 0x000080},      {"purple", 0x800080},    {"orange", 0xffa500},
    {"pink", 0xffc0cb},    {"brown", 0xa52a2a},     {"gold", 0xffd700},      {"lightgray", 0xd3d3d3},
    {"lightgrey", 0xd3d3d3}, {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9}, {"whitesmoke", 0xf5f5f5},
    {"gainsboro", 0xdcdcdc}, {"orangered", 0xff4500}, {"skyblue", 0x87ceeb}, {"violet", 0xee82ee},
};

// Red sits in the high byte: orange, 0xffa500, becomes 1, 165/255 and 0.
UIColor fromRGB(uint32_t rgb, double alpha = 1) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

std::optional<UIColor> parseHex(std::string_view hex) {
  if (hex.empty() || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
    return std::nullopt;
  // Relies on the check above: whatever is not a decimal digit is taken as a letter from a to f.
  auto nibble = [&](size_t i) { return std::isdigit(uint8_t(hex[i])) ? hex[i] - '0' : std::tolower(hex[i]) - 'a' + 10; };
  std::vector<double> parts;
  if (hex.size() == 3 || hex.size() == 4) {
    // A single digit stands for itself doubled: times 17 turns f (15) into 255 and 8 into 136,
    // which is 0x88.
    for (size_t i = 0; i < hex.size(); ++i) parts.push_back(nibble(i) * 17 / 255.0);
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (size_t i = 0; i < hex.size(); i += 2) parts.push_back((nibble(i) * 16 + nibble(i + 1)) / 255.0);
  } else {
    return std::nullopt;
  }
  return UIColor{parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : 1.0};
}

// One number of rgb()/rgba(): 0..255 or a percentage for channels, 0..1 or a percentage for alpha.
std::optional<double> parseComponent(std::string_view text, bool isAlpha) {
  while (!text.empty() && std::isspace(uint8_t(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(uint8_t(text.back()))) text.remove_suffix(1);
  bool percent = !text.empty() && text.back() == '%';
  if (percent) text.remove_suffix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing must reach the end, so 12px fails; from_chars accepts inf and nan, which isfinite
  // turns away.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v)) return std::nullopt;
  // A channel of 300 becomes 300/255 and is clamped to 1; 50% becomes 0.5 for channels and alpha
  // alike.
  v = percent ? v / 100 : (isAlpha ? v : v / 255);
  return std::clamp(v, 0.0, 1.0);
}

std::optional<UIColor> parseFunction(std::string_view body, bool withAlpha) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the last character so that the final part is closed too. A trailing comma
  // adds an empty part, which fails the count or the number parse.
  for (size_t i = 0; i <= body.size(); ++i)
    if (i == body.size() || body[i] == ',') {
      parts.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  if (parts.size() != (withAlpha ? 4u : 3u)) return std::nullopt;
  UIColor out;
  // In argument order; with three parts the alpha slot is not written and keeps its default of 1.
  double* slots[] = {&out.red, &out.green, &out.blue, &out.alpha};
  for (size_t i = 0; i < parts.size(); ++i) {
    auto v = parseComponent(parts[i], i == 3);
    if (!v) return std::nullopt;
    *slots[i] = *v;
  }
  return out;
}
}  // namespace

std::optional<UIColor> UIColor::colorWithCSS(std::string_view css) {
  std::string text;
  for (char c : css)
    if (!std::isspace(uint8_t(c))) text.push_back(char(std::tolower(uint8_t(c))));
  if (text.empty()) return std::nullopt;
  if (text[0] == '#') return parseHex(std::string_view(text).substr(1));
  auto function = [&](std::string_view prefix) {
    // Asks for at least one character between the brackets, so the lengths below stay positive:
    // rgb(1,2,3) has 10 characters, and 10 - 5 leaves the five of 1,2,3.
    return text.size() > prefix.size() + 1 && text.compare(0, prefix.size(), prefix) == 0 && text.back() == ')';
  };
  if (function("rgba(")) return parseFunction(std::string_view(text).substr(5, text.size() - 6), true);
  if (function("rgb(")) return parseFunction(std::string_view(text).substr(4, text.size() - 5), false);
  if (text == "transparent") return clearColor();
  for (const auto& n : kNames)
    if (text == n.name) return fromRGB(n.rgb);
  return std::nullopt;
}

std::string UIColor::CSSColor() const {
  // Rounds to the nearest step: 0.5 gives 127.5 and is written as 128, hex 80.
  auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char buf[64];
  if (alpha >= 1) {
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(red), byte(green), byte(blue));
  } else {
    // Alpha keeps three decimals, so 128/255 is written as 0.502.
    std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%g)", byte(red), byte(green), byte(blue),
                  std::round(std::clamp(alpha, 0.0, 1.0) * 1000) / 1000);
  }
  return buf;
}

std::optional<UIColor> UIColor::colorWithPatternImage(const std::shared_ptr<UIImage>& image) {
  auto pixels = image ? image->uprightCGImage() : nullptr;
  if (!pixels) return std::nullopt;
  UIColor color;
  color.patternImage = std::move(pixels);
  // Reached only with pixels in hand, so image is not null here.
  color.patternScale = image->scale();
  return color;
}
