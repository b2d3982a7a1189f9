#pragma once
// Typed reads of page arguments with defaults. JSON to native: strings are texts; numbers
// and booleans are one kind, as the platform's boxed numbers are (true reads as 1, a
// non-zero number as true); anything missing or of another kind gives the default.
// Pure functions; any thread.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class ZPPluginParamHelper {
 public:
  // Whether the value is a number or a boolean.
  static bool isNumber(const nlohmann::json& value);

  static std::string getStringValue(const nlohmann::json& value, const std::string& defalut);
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
};
