/*
 * Keeps text in UTF-8 with attribute runs counted in UTF-16 units. Edits expand the runs into one
 * table index per unit with unitAttributes, change that list, and let setUnits fold it back into
 * runs. The runs must cover the whole text in order and without gaps, and an empty text has none.
 * Text, length and runs therefore have to change together. encodeWithCoder and initWithCoder carry
 * the same data through JSON, and decoding clamps runs to the text.
 */
#include "platform/graphics/NSAttributedString.h"

#include <algorithm>

#include <nlohmann/json.hpp>

// The length is measured on the member, since the parameter has been moved from; text_ must
// therefore be initialised before length_.
NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)), length_(NSStringUTF16Length(text_)) {
  if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

NSTextAttributes NSAttributedString::attributesAtIndex(size_t index, NSRange* effectiveRange) const {
  if (runs_.empty()) return {};
  // An index at or past the end reads the last unit. The subtraction can't wrap, as a text with
  // runs has at least one unit.
  index = std::min(index, length_ - 1);
  for (const auto& run : runs_)
    if (index < NSMaxRange(run.range)) {
      if (effectiveRange) *effectiveRange = run.range;
      return run.attributes;
    }
  return runs_.back().attributes;
}

// Indexes count from the table's current end, so two strings can append to one table and their
// units can be mixed. Runs of 2 and 3 units on an empty table give 0, 0, 1, 1, 1.
std::vector<size_t> NSAttributedString::unitAttributes(std::vector<NSTextAttributes>& table) const {
  std::vector<size_t> units;
  units.reserve(length_);
  for (const auto& run : runs_) {
    table.push_back(run.attributes);
    units.insert(units.end(), run.range.length, table.size() - 1);
  }
  return units;
}

void NSAttributedString::setUnits(const std::vector<size_t>& units, const std::vector<NSTextAttributes>& table) {
  runs_.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    const auto& a = table[units[i]];
    // Compares the attributes, not their indexes, so equal neighbours merge even when they came
    // from different strings or runs.
    if (!runs_.empty() && runs_.back().attributes == a) ++runs_.back().range.length;
    else runs_.push_back({{i, 1}, a});
  }
}

NSAttributedString NSAttributedString::attributedSubstringFromRange(NSRange range) const {
  NSAttributedString out;
  // Both ends are clamped to the text: {3, 10} on 5 units takes units 3 and 4, and a start past
  // the end gives an empty string.
  const size_t from = std::min(range.location, length_), to = std::min(NSMaxRange(range), length_);
  out.text_ = NSStringSubstring(text_, {from, to - from});
  out.length_ = NSStringUTF16Length(out.text_);
  std::vector<NSTextAttributes> table;
  auto units = unitAttributes(table);
  // Uses the length measured on the cut text, so the runs match what was really copied.
  out.setUnits(std::vector<size_t>(units.begin() + long(from), units.begin() + long(from + out.length_)), table);
  return out;
}

void NSAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
  NSRange effective;
  // New text takes the attributes of the unit before the range, or of the first unit when the
  // range starts the text. An empty string gives default attributes.
  const auto attributes = attributesAtIndex(range.location == 0 ? 0 : range.location - 1, &effective);
  replaceCharactersInRange(range, NSAttributedString(text, attributes));
}

void NSAttributedString::replaceCharactersInRange(NSRange range, const NSAttributedString& text) {
  const size_t from = std::min(range.location, length_), to = std::max(from, std::min(NSMaxRange(range), length_));
  std::vector<NSTextAttributes> table;
  auto units = unitAttributes(table);
  // Read into the same table as this string's units, so the inserted indexes stay valid after the
  // splice.
  auto inserted = text.unitAttributes(table);
  units.erase(units.begin() + long(from), units.begin() + long(to));
  units.insert(units.begin() + long(from), inserted.begin(), inserted.end());
  // Units and bytes differ outside ASCII: after one "é" the unit offset is 1 but the byte offset
  // is 2. Both offsets must be taken before text_ changes.
  const size_t fromByte = NSStringByteOffset(text_, from), toByte = NSStringByteOffset(text_, to);
  text_ = text_.substr(0, fromByte) + text.text_ + text_.substr(toByte);
  length_ = NSStringUTF16Length(text_);
  setUnits(units, table);
}

void NSAttributedString::appendAttributedString(const NSAttributedString& text) {
  replaceCharactersInRange({length_, 0}, text);
}

void NSAttributedString::setAttributes(const NSTextAttributes& attributes, NSRange range) {
  std::vector<NSTextAttributes> table;
  auto units = unitAttributes(table);
  table.push_back(attributes);
  // A range that starts past the end changes nothing, and one that runs over it stops at the last
  // unit.
  for (size_t i = range.location; i < std::min(NSMaxRange(range), units.size()); ++i) units[i] = table.size() - 1;
  setUnits(units, table);
}

namespace {
nlohmann::json colorJSON(const CGColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

std::optional<CGColor> colorFrom(const nlohmann::json& j) {
  // Anything but four numbers is no colour, and the run then decodes without one.
  if (!j.is_array() || j.size() != 4) return std::nullopt;
  for (const auto& v : j)
    if (!v.is_number()) return std::nullopt;
  return CGColor{j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

template <class T>
T value(const nlohmann::json& j, const char* key, T fallback) {
  // A missing key or a value of the wrong kind gives the fallback; without the checks a mismatched
  // get would throw.
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) return it->is_string() ? it->get<std::string>() : fallback;
  else if constexpr (std::is_same_v<T, bool>) return it->is_boolean() ? it->get<bool>() : fallback;
  else return it->is_number() ? it->get<T>() : fallback;
}
}  // namespace

nlohmann::json NSAttributedString::encodeWithCoder() const {
  nlohmann::json runs = nlohmann::json::array();
  for (const auto& run : runs_) {
    nlohmann::json r = {{"location", run.range.location}, {"length", run.range.length}};
    // Attributes that aren't set are left out, not written as null, so decoding leaves them unset
    // again.
    if (const auto& f = run.attributes.font)
      r["font"] = {{"family", f->family}, {"pointSize", f->pointSize}, {"bold", f->bold}, {"italic", f->italic}};
    if (const auto& c = run.attributes.foregroundColor) r["foregroundColor"] = colorJSON(*c);
    if (const auto& p = run.attributes.paragraphStyle)
      r["paragraphStyle"] = {{"lineSpacing", p->lineSpacing}, {"alignment", p->alignment}, {"lineBreakMode", p->lineBreakMode}};
    runs.push_back(std::move(r));
  }
  return {{"string", text_}, {"runs", std::move(runs)}};
}

std::optional<NSAttributedString> NSAttributedString::initWithCoder(const nlohmann::json& coded) {
  if (!coded.is_object() || !coded.contains("string") || !coded["string"].is_string()) return std::nullopt;
  NSAttributedString out(coded["string"].get<std::string>());
  out.runs_.clear();
  // Entry 0 is the plain style, and units that no run covers keep it.
  std::vector<NSTextAttributes> table{{}};
  std::vector<size_t> units(out.length_, 0);
  if (auto runs = coded.find("runs"); runs != coded.end() && runs->is_array())
    for (const auto& r : *runs) {
      // A run that isn't an object rejects the whole string, while a bad field inside a run only
      // falls back to its default.
      if (!r.is_object()) return std::nullopt;
      NSTextAttributes a;
      if (auto f = r.find("font"); f != r.end() && f->is_object())
        a.font = NSFontDescription{value<std::string>(*f, "family", "DejaVu Sans"), value<double>(*f, "pointSize", 12),
                                   value<bool>(*f, "bold", false), value<bool>(*f, "italic", false)};
      if (auto c = r.find("foregroundColor"); c != r.end()) a.foregroundColor = colorFrom(*c);
      if (auto p = r.find("paragraphStyle"); p != r.end() && p->is_object())
        a.paragraphStyle = NSParagraphStyle{value<double>(*p, "lineSpacing", 0), value<int64_t>(*p, "alignment", 4),
                                            value<int64_t>(*p, "lineBreakMode", 0)};
      table.push_back(a);
      const size_t from = std::min<size_t>(value<size_t>(r, "location", 0), out.length_);
      // Limits the length to what is left after `from`, so a huge length can't overflow the sum:
      // location 3, length 10 in 5 units ends at 5.
      const size_t to = from + std::min<size_t>(value<size_t>(r, "length", 0), out.length_ - from);
      // Where runs overlap, the later one wins.
      for (size_t i = from; i < to; ++i) units[i] = table.size() - 1;
    }
  out.setUnits(units, table);
  return out;
}
