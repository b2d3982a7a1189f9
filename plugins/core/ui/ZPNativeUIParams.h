/*
 * Thin inline readers over ZPPluginParamHelper that turn loosely typed JSON into strings for the
 * native UI methods. The single-value readers return an optional, so that a caller can tell "not
 * given" from an empty text and keep its own default.
 */
#pragma once
// Reading the page's parameters for the native UI feature: texts only when they are texts,
// button lists, and the option keys the dialogs share. Any thread.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPPluginParamHelper.h"

namespace native_ui {
using nlohmann::json;
using Helper = ZPPluginParamHelper;

constexpr const char* kCancel = "cancel";
constexpr const char* kPopover = "popover";
constexpr const char* kLeft = "left";
constexpr const char* kTop = "top";
constexpr const char* kCenter = "center";
constexpr const char* kBottom = "bottom";
constexpr const char* kActionSheetType = "actionsheet";

inline std::optional<std::string> textAt(const json& array, size_t index) {
  return Helper::stringValueOrNone(Helper::at(array, index));
}

inline std::optional<std::string> textIn(const json& dict, const std::string& key) {
  return Helper::stringValueOrNone(Helper::member(dict, key));
}

// Gives one entry for each element, with "" for what can't be read as text, so positions still
// match the page's array. Anything but an array gives an empty list.
inline std::vector<std::string> texts(const json& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const auto& v : array) out.push_back(v.is_string() ? v.get<std::string>() : Helper::getStringValue(v, ""));
  return out;
}

inline std::vector<std::string> okCancel() {
  return {VNLocalizable::userLocalizedStringForKey("OK"), VNLocalizable::userLocalizedStringForKey("Cancel")};
}

// Sizes are compared first, so std::equal can't run past the end of b. The bytes are taken as
// unsigned char because std::tolower is undefined for negative values.
inline bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
}  // namespace native_ui
