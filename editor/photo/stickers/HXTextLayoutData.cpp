/*
 * Converts a text's background layout to JSON and back, with rectangles and sizes stored as
 * brace-style texts. Encoding writes numbers so that they read back unchanged, and decoding picks
 * the numbers out of the text and trusts only their count. Damaged input therefore yields defaults
 * or zero geometry, entry by entry, without losing the rest.
 */
#include "editor/photo/stickers/HXTextLayoutData.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include <nlohmann/json.hpp>

namespace {
// Collects numbers in order and skips whatever lies between them, so braces and commas are not
// checked. "{{1, 2}, {3, 4}}" gives 1, 2, 3, 4. "inf" and "nan" count as numbers too.
std::vector<double> numbersIn(const std::string& text) {
  static const std::regex number(R"([-+]?(?:inf|nan|[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?))");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::strtod(it->str().c_str(), nullptr));
  return out;
}

// The shortest text that reads back as the same double.
std::string numberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  // 0.1 survives 15 digits and stays "0.1". The sum 0.1 + 0.2 would print as "0.3", which reads
  // back differently, so it is printed again with 17 digits.
  if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

nlohmann::json colorJSON(const UIColor& c) { return {c.red, c.green, c.blue, c.alpha}; }
}  // namespace

std::string HXStringFromCGRect(const CGRect& r) {
  return "{{" + numberText(r.origin.x) + ", " + numberText(r.origin.y) + "}, {" + numberText(r.size.width) + ", " +
         numberText(r.size.height) + "}}";
}

CGRect HXCGRectFromString(const std::string& text) {
  const auto n = numbersIn(text);
  // Any count other than four gives the zero rectangle, so a size text is refused here just as a
  // rectangle text is refused by the size reader.
  return n.size() == 4 ? CGRectMake(n[0], n[1], n[2], n[3]) : CGRectZero;
}

std::string HXStringFromCGSize(const CGSize& s) { return "{" + numberText(s.width) + ", " + numberText(s.height) + "}"; }

CGSize HXCGSizeFromString(const std::string& text) {
  const auto n = numbersIn(text);
  return n.size() == 2 ? CGSizeMake(n[0], n[1]) : CGSizeMake(0, 0);
}

nlohmann::json HXTextLayoutData::encode() const {
  nlohmann::json rects = nlohmann::json::array();
  for (const auto& r : lineUsedRects) rects.push_back(HXStringFromCGRect(r));
  nlohmann::json out = {{HXCGContextDrawTextBackgroundTypeName, type},
                        {HXCGContextDrawTextBackgroundRadiusName, radius},
                        {HXCGContextDrawTextBackgroundLineUsedRectsName, std::move(rects)}};
  // Colour and container size are left out when unset, so that decoding gives "none" again and not
  // a made-up value.
  if (color) out[HXCGContextDrawTextBackgroundColorName] = colorJSON(*color);
  if (textContainerSize) out[HXCGContextDrawTextBackgroundTextContainerSizeName] = HXStringFromCGSize(*textContainerSize);
  return out;
}

HXTextLayoutData HXTextLayoutData::decode(const nlohmann::json& d) {
  HXTextLayoutData out;
  if (!d.is_object()) return out;
  // Numbers and booleans read alike, as the platform's boxed numbers do.
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_number()) return it->get<double>();
    return std::nullopt;
  };
  // The fraction is dropped, so 2.0 reads as 2, and a stored true reads as 1.
  out.type = int64_t(number(HXCGContextDrawTextBackgroundTypeName).value_or(0));
  out.radius = number(HXCGContextDrawTextBackgroundRadiusName).value_or(0);  // readers take it as a float
  // The colour is taken whole or not at all: one entry that is not a number leaves it unset.
  if (auto c = d.find(HXCGContextDrawTextBackgroundColorName); c != d.end() && c->is_array() && c->size() == 4) {
    bool numbers = true;
    for (const auto& v : *c) numbers = numbers && v.is_number();
    if (numbers) out.color = UIColor{(*c)[0].get<double>(), (*c)[1].get<double>(), (*c)[2].get<double>(), (*c)[3].get<double>()};
  }
  // Entries that are not strings are skipped, but an unreadable string still adds a zero
  // rectangle. For example, ["{{0, 0}, {10, 5}}", 7, "x"] gives two rectangles, the second zero.
  if (auto r = d.find(HXCGContextDrawTextBackgroundLineUsedRectsName); r != d.end() && r->is_array())
    for (const auto& v : *r)
      if (v.is_string()) out.lineUsedRects.push_back(HXCGRectFromString(v.get<std::string>()));
  // An unreadable string here gives a size of 0 by 0, which differs from an absent entry, where
  // the size stays unset.
  if (auto s = d.find(HXCGContextDrawTextBackgroundTextContainerSizeName); s != d.end() && s->is_string())
    out.textContainerSize = HXCGSizeFromString(s->get<std::string>());
  return out;
}
