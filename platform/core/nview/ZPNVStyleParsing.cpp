/*
 * Turns the page's loosely typed style values into numbers, colours, text styles and Pango markup.
 * length and color read single values and answer nothing when they can't, which lets textLook and
 * cssToSpan keep a default or leave an attribute out. richTextMarkup walks the HTML once from left
 * to right, sending text through decodeEntities and escapeMarkup and tags through attributes and
 * cssToSpan, while a stack of open elements keeps the spans nested.
 */
#include "platform/core/nview/ZPNVStyleParsing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/ui/UIColor.h"
#include "platform/foundation/NSStringCase.h"

namespace zpnv {
namespace {
// Trimmed and lower-cased, so that keywords such as " Bold " compare equal to "bold"; anything but
// a string reads as empty.
std::string stringIn(const nlohmann::json& dict, const char* key) {
  if (!dict.is_object()) return {};
  auto it = dict.find(key);
  return it != dict.end() && it->is_string() ? lowercaseString(stringByTrimmingCharactersInSet(it->get<std::string>())) : std::string();
}

// Picks the sequence length by range: 0xA0 needs two bytes and becomes C2 A0. Values from 0x110000
// up append nothing.
void appendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
  else if (cp < 0x10000)
    out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
  else if (cp < 0x110000)
    out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F)), out += char(0x80 | ((cp >> 6) & 0x3F)),
        out += char(0x80 | (cp & 0x3F));
}

// HTML character references in text.
std::string decodeEntities(const std::string& text) {
  static const std::map<std::string, uint32_t> named = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'},
                                                        {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i);
      // A reference may hold at most nine characters between "&" and ";", so a bare ampersand does
      // not swallow text up to some distant semicolon.
      if (semi != std::string::npos && semi - i <= 10) {
        std::string name = text.substr(i + 1, semi - i - 1);
        uint32_t cp = 0;
        if (name.size() > 1 && name[0] == '#') {
          bool hex = name[1] == 'x' || name[1] == 'X';
          char* end = nullptr;
          const char* digits = name.c_str() + (hex ? 2 : 1);
          unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
          // The digits must fill the whole reference: "&#65;" and "&#x41;" both give "A", while
          // "&#6z;" leaves cp at 0 and stays as text.
          if (end != digits && *end == '\0' && value > 0 && value < 0x110000) cp = uint32_t(value);
        } else if (auto it = named.find(name); it != named.end()) {
          cp = it->second;
        }
        if (cp) {
          appendUTF8(out, cp);
          // Stops on the semicolon; the loop's own increment then steps past it.
          i = semi;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// `name="value"` pairs of a tag's inside.
std::map<std::string, std::string> attributes(const std::string& inside) {
  std::map<std::string, std::string> attrs;
  size_t i = 0;
  // Each round reads one name and, after "=", its value. A name without "=" gets an empty value, a
  // repeated name keeps the last one, and a value without a name is read past but dropped.
  while (i < inside.size()) {
    while (i < inside.size() && (std::isspace(static_cast<unsigned char>(inside[i])) || inside[i] == '/')) ++i;
    size_t start = i;
    while (i < inside.size() && inside[i] != '=' && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
    std::string name = lowercaseString(inside.substr(start, i - start));
    while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
    std::string value;
    if (i < inside.size() && inside[i] == '=') {
      ++i;
      while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
      if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
        char quote = inside[i++];
        size_t end = inside.find(quote, i);
        // An unclosed quote takes the rest of the tag. The index may then end one past the size,
        // which the loop conditions allow for.
        if (end == std::string::npos) end = inside.size();
        value = inside.substr(i, end - i);
        i = end + 1;
      } else {
        start = i;
        while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
        value = inside.substr(start, i - start);
      }
    }
    // Decoding comes after the split, so a "&quot;" inside a value cannot end it early.
    if (!name.empty()) attrs[name] = decodeEntities(value);
  }
  return attrs;
}

// Span attributes of the text library for a CSS declaration list.
void cssToSpan(const std::string& css, std::vector<std::string>& out) {
  size_t i = 0;
  // Splits at semicolons and then at the first colon of each piece. Pieces without a colon,
  // unknown properties and unreadable colours or sizes add no attribute.
  while (i < css.size()) {
    size_t semi = css.find(';', i);
    if (semi == std::string::npos) semi = css.size();
    std::string decl = css.substr(i, semi - i);
    i = semi + 1;
    size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    std::string property = lowercaseString(stringByTrimmingCharactersInSet(decl.substr(0, colon)));
    std::string value = stringByTrimmingCharactersInSet(decl.substr(colon + 1));
    if (property == "color") {
      if (auto c = color(nlohmann::json(value))) {
        // Markup carries colour and opacity apart, so the colour is written opaque and the alpha
        // follows as a percentage: 0.5 becomes fgalpha="50%".
        UIColor ui{c->red, c->green, c->blue, 1};
        out.push_back("foreground=\"" + ui.CSSColor() + "\"");
        if (c->alpha < 1) out.push_back("fgalpha=\"" + std::to_string(int(std::lround(c->alpha * 100))) + "%\"");
      }
    } else if (property == "background-color") {
      if (auto c = color(nlohmann::json(value))) out.push_back("background=\"" + UIColor{c->red, c->green, c->blue, 1}.CSSColor() + "\"");
    } else if (property == "font-size") {
      // Pango counts font sizes in 1024ths of a point, so 24 is written as 24576. Percentages are
      // taken of 16.
      if (auto size = length(nlohmann::json(value), 16); size && *size > 0)
        out.push_back("size=\"" + std::to_string(long(std::lround(*size * 1024))) + "\"");
    } else if (property == "font-weight") {
      std::string v = lowercaseString(value);
      // atoi gives 0 for words, so "normal" and "lighter" fall below 600 while "700" counts as
      // bold.
      bool bold = v == "bold" || v == "bolder" || std::atoi(v.c_str()) >= 600;
      out.push_back(bold ? "weight=\"bold\"" : "weight=\"normal\"");
    } else if (property == "font-style") {
      out.push_back(lowercaseString(value) == "italic" || lowercaseString(value) == "oblique" ? "style=\"italic\"" : "style=\"normal\"");
    } else if (property == "text-decoration") {
      std::string v = lowercaseString(value);
      // Tested separately because one declaration may name both lines.
      if (v.find("underline") != std::string::npos) out.push_back("underline=\"single\"");
      if (v.find("line-through") != std::string::npos) out.push_back("strikethrough=\"true\"");
    } else if (property == "font-family") {
      std::string family = value;
      // CSS quotes around a family are not part of its name; what remains is escaped because it
      // goes inside a quoted attribute.
      family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
      family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
      if (!family.empty()) out.push_back("font_family=\"" + escapeMarkup(family) + "\"");
    }
  }
}
}  // namespace

std::optional<double> length(const nlohmann::json& value, double reference) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) {
    double number = value.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = lowercaseString(stringByTrimmingCharactersInSet(value.get<std::string>()));
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text.pop_back();
  } else if (text.size() > 2 && (text.ends_with("px") || text.ends_with("pt"))) {
    text.resize(text.size() - 2);
  }
  // Trimmed again for a space before the unit: "12 px" has become "12 " by now.
  text = stringByTrimmingCharactersInSet(text);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  // The number must use up the whole text, which turns away "12em" and "auto"; "inf" parses but is
  // refused as not finite.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(number)) return std::nullopt;
  return percent ? reference * number / 100 : number;
}

std::optional<CGColor> color(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  auto css = UIColor::colorWithCSS(stringByTrimmingCharactersInSet(value.get<std::string>()));
  if (!css) return std::nullopt;
  return CGColor{css->red, css->green, css->blue, css->alpha};
}

TextLook textLook(const nlohmann::json& styles) {
  TextLook look;
  look.style.pointSize = 16;
  look.style.alignment = 1;
  // The choice yields a temporary that the reference keeps alive. An empty object is needed for
  // null styles because value() throws on anything that is not an object.
  const nlohmann::json& s = styles.is_object() ? styles : nlohmann::json::object();
  if (auto size = length(s.value("size", nlohmann::json()), 16); size && *size > 0) look.style.pointSize = *size;
  if (auto c = color(s.value("color", nlohmann::json()))) look.style.color = *c;
  if (auto it = s.find("family"); it != s.end() && it->is_string() && !it->get<std::string>().empty())
    look.style.family = it->get<std::string>();
  const std::string weight = stringIn(s, "weight");
  look.style.bold = weight == "bold" || weight == "bolder" || std::atoi(weight.c_str()) >= 600;
  const std::string style = stringIn(s, "style");
  look.style.italic = style == "italic" || style == "oblique";
  const std::string align = stringIn(s, "align");
  // Other values, including a missing one, leave the centre alignment set above.
  if (align == "left") look.style.alignment = 0;
  else if (align == "right") look.style.alignment = 2;
  const std::string vertical = stringIn(s, "verticalAlign");
  if (vertical == "top") look.verticalAlign = 0;
  else if (vertical == "bottom") look.verticalAlign = 2;
  const bool wraps = stringIn(s, "whiteSpace") == "normal";
  const bool ellipsis = stringIn(s, "overflow") == "ellipsis";
  look.style.numberOfLines = wraps ? 0 : 1;
  // An ellipsis gives mode 4 whether or not the text wraps; without one, wrapping text gets 0 and
  // a single line gets 2.
  look.style.lineBreakMode = wraps ? (ellipsis ? 4 : 0) : (ellipsis ? 4 : 2);
  const std::string decoration = stringIn(s, "decoration");
  if (decoration == "underline" || decoration == "line-through") look.decoration = decoration;
  return look;
}

std::string escapeMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Working byte by byte is fine for UTF-8, since the bytes of a multi-byte character never equal
  // these ASCII signs.
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string richTextMarkup(const std::string& html, std::string* plain) {
  static const std::map<std::string, int> htmlSizes = {{"1", 10}, {"2", 13}, {"3", 16}, {"4", 18},
                                                       {"5", 24}, {"6", 32}, {"7", 48}};
  std::string out, bare;
  // Open elements, each with the number of spans it opened.
  std::vector<std::pair<std::string, int>> open;
  auto addText = [&](const std::string& text) {
    // Decoded before escaping: "&lt;" becomes "<" in the plain text and "&lt;" again in the
    // markup. Escaping the raw text would show the reader "&amp;lt;" as a literal reference.
    const std::string decoded = decodeEntities(text);
    out += escapeMarkup(decoded);
    bare += decoded;
  };
  size_t i = 0;
  while (i < html.size()) {
    size_t lt = html.find('<', i);
    if (lt == std::string::npos) {
      addText(html.substr(i));
      break;
    }
    addText(html.substr(i, lt - i));
    size_t gt = html.find('>', lt);
    if (gt == std::string::npos) {  // a lone '<' is text
      addText(html.substr(lt));
      break;
    }
    // A tag begins with a letter (or "/" and a letter, or "!"); any other '<' is text.
    const size_t first = lt + 1 < html.size() && html[lt + 1] == '/' ? lt + 2 : lt + 1;
    if (first >= html.size() || !(std::isalpha(static_cast<unsigned char>(html[first])) || html[first] == '!')) {
      // Only the sign itself is consumed, so in "1 < 2 <b>" the scan goes on right after it and
      // still finds the tag.
      addText("<");
      i = lt + 1;
      continue;
    }
    std::string inside = html.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    bool closing = !inside.empty() && inside[0] == '/';
    if (closing) inside.erase(0, 1);
    size_t nameEnd = 0;
    while (nameEnd < inside.size() && !std::isspace(static_cast<unsigned char>(inside[nameEnd])) &&
           inside[nameEnd] != '/')
      ++nameEnd;
    const std::string name = lowercaseString(inside.substr(0, nameEnd));
    // Drops "<!...>" constructs and nameless tags without a trace in either output.
    if (name.empty() || name[0] == '!') continue;
    // Handled before the closing check, so "</br>" breaks the line as well.
    if (name == "br") {
      out += "\n", bare += "\n";
      continue;
    }
    if (closing) {
      // Searches from the innermost element outwards; a closing tag that matches nothing is
      // ignored, so "x</b>y" gives "xy".
      auto match = std::find_if(open.rbegin(), open.rend(), [&](const auto& e) { return e.first == name; });
      if (match == open.rend()) continue;
      // Index of the matched element, which is popped with everything opened inside it. With b and
      // i open, "</b>" gives 0 and closes both, because spans must nest.
      size_t keep = size_t(open.rend() - match) - 1;
      while (open.size() > keep) {
        for (int k = 0; k < open.back().second; ++k) out += "</span>";
        open.pop_back();
      }
      if (name == "p" || name == "div") out += "\n", bare += "\n";
      continue;
    }
    const bool selfClosing = !inside.empty() && inside.back() == '/';
    auto attrs = attributes(inside.substr(nameEnd));
    std::vector<std::string> span;
    if (name == "b" || name == "strong") span.push_back("weight=\"bold\"");
    else if (name == "i" || name == "em") span.push_back("style=\"italic\"");
    else if (name == "u") span.push_back("underline=\"single\"");
    else if (name == "s" || name == "del" || name == "strike") span.push_back("strikethrough=\"true\"");
    else if (name == "a") span.push_back("foreground=\"#0000FF\""), span.push_back("underline=\"single\"");
    if (name == "font") {
      if (auto c = attrs.find("color"); c != attrs.end()) cssToSpan("color:" + c->second, span);
      if (auto s = attrs.find("size"); s != attrs.end()) {
        auto h = htmlSizes.find(stringByTrimmingCharactersInSet(s->second));
        // HTML sizes 1 to 7 map through the table, so "5" becomes 24; any other text is tried as a
        // CSS length.
        cssToSpan("font-size:" + (h != htmlSizes.end() ? std::to_string(h->second) : s->second), span);
      }
      if (auto f = attrs.find("face"); f != attrs.end()) cssToSpan("font-family:" + f->second, span);
    }
    if (auto style = attrs.find("style"); style != attrs.end()) cssToSpan(style->second, span);
    // No closing tag will follow these, so they must not be left on the stack.
    if (selfClosing || name == "img") continue;
    if (!span.empty()) {
      out += "<span";
      for (const auto& a : span) out += " " + a;
      out += ">";
    }
    // Elements without a span are pushed too, with a count of 0, so their closing tag finds its
    // match and writes no stray "</span>".
    open.emplace_back(name, span.empty() ? 0 : 1);
  }
  // Closes what the page left open: "<b>open <i>both" ends with two closing spans.
  while (!open.empty()) {
    for (int k = 0; k < open.back().second; ++k) out += "</span>";
    open.pop_back();
  }
  if (plain) *plain = bare;
  return out;
}
}  // namespace zpnv
