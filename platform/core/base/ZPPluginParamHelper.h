#pragma once
// Typed reads of page arguments with defaults. JSON to native: strings are texts; numbers
// and booleans are one kind, as the platform's boxed numbers are (true reads as 1, a
// non-zero number as true); anything missing or of another kind gives the default.
// Pure functions; any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"

class ZPPluginParamHelper {
 public:
  // Whether the value is a number or a boolean.
  static bool isNumber(const nlohmann::json& value);

  static std::string getStringValue(const nlohmann::json& value, const std::string& defalut);
  // The text, or none when the value is no text.
  static std::optional<std::string> stringValueOrNone(const nlohmann::json& value);
  // A callback id as a page may put it: text, or a number written out; empty otherwise.
  static std::string callbackIdValue(const nlohmann::json& value);
  static bool getBoolValue(const nlohmann::json& value, bool defalut);
  static int64_t getIntValue(const nlohmann::json& value, int64_t defalut);
  static double getFloatValue(const nlohmann::json& value, double defalut);

  static std::string getStringValueInDict(const nlohmann::json& dict, const std::string& key, const std::string& defalut);
  static bool getBoolValueInDict(const nlohmann::json& dict, const std::string& key, bool defalut);
  static int64_t getIntValueInDict(const nlohmann::json& dict, const std::string& key, int64_t defalut);
  static double getFloatValueInDict(const nlohmann::json& dict, const std::string& key, double defalut);

  // Slot `index` of an argument array, or null when missing.
  static const nlohmann::json& at(const nlohmann::json& array, size_t index);
  static const nlohmann::json& member(const nlohmann::json& dict, const std::string& key);

  // ---- enumerations ----
  // The number the map gives a text; `defautValue` (spelled so) for anything else.
  static int64_t getEnumValue(const nlohmann::json& value, const std::map<std::string, int64_t>& inMap,
                              int64_t defautValue) {
    if (!value.is_string()) return defautValue;
    auto found = inMap.find(value.get<std::string>());
    return found == inMap.end() ? defautValue : found->second;
  }

  // ---- page rectangles (ZPPluginParamHelperRect.cpp) ----
  // {"left", "top", "width", "height"}, each a number or text of points ("12", "12px") or a
  // percentage of the reference size ("50%"); left and top default to 0, width and height to
  // the whole reference. Zero rect and `error` set for anything else.
  static CGRect getValueFromJSRect(const nlohmann::json& value, CGSize withReferenceSize, bool* error);
};
