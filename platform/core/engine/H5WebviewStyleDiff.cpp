/*
 * Compares two style objects over a fixed list of keys that concern place and size, so a change in
 * another key leaves the result false.
 */
#include "platform/core/engine/H5WebviewStyleDiff.h"

#include <nlohmann/json.hpp>

H5WebviewStyleDiff H5WebviewStyleDiff::diffWithOldSytles(const nlohmann::json& styles,
                                                        const nlohmann::json& withNewStyle) {
  static const char* const kLayoutKeys[] = {"top", "left", "width", "height", "bottom", "right",
                                            "margin", "position", "dock"};
  // Returned for a missing key and for styles that are not an object. Being JSON null, it makes a
  // missing key equal to an explicit null.
  static const nlohmann::json absent;
  auto value = [](const nlohmann::json& dict, const char* key) -> const nlohmann::json& {
    if (!dict.is_object()) return absent;
    auto it = dict.find(key);
    return it == dict.end() ? absent : *it;
  };
  H5WebviewStyleDiff diff;
  for (const char* key : kLayoutKeys)
    if (value(styles, key) != value(withNewStyle, key)) diff.hasLayoutChange_ = true;
  return diff;
}
