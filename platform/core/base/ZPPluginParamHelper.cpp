/*
 * Reads loosely typed page values without throwing on a wrong kind: each read tests the JSON type
 * first and otherwise returns the caller's default. The dictionary reads are the plain reads
 * applied to member(), which turns a missing key or a non-object into null, so these cases all end
 * in the same default.
 */
#include "platform/core/base/ZPPluginParamHelper.h"

#include <cmath>
#include <limits>

namespace {
const nlohmann::json& nullValue() {
  // One shared null that lives until the program ends, so at() and member() can return a reference
  // even when there is nothing to refer to.
  static const nlohmann::json value;
  return value;
}
}  // namespace

bool ZPPluginParamHelper::isNumber(const nlohmann::json& value) { return value.is_number() || value.is_boolean(); }

std::string ZPPluginParamHelper::getStringValue(const nlohmann::json& value, const std::string& defalut) {
  return value.is_string() ? value.get<std::string>() : defalut;
}

std::optional<std::string> ZPPluginParamHelper::stringValueOrNone(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::string ZPPluginParamHelper::callbackIdValue(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  // Reached by floats only, since integers returned above; 1.5 gives "1.5".
  if (value.is_number()) return value.dump();
  return {};
}

bool ZPPluginParamHelper::getBoolValue(const nlohmann::json& value, bool defalut) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return defalut;
}

int64_t ZPPluginParamHelper::getIntValue(const nlohmann::json& value, int64_t defalut) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Unsigned values past int64 would wrap to negative numbers: they saturate instead.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return std::numeric_limits<int64_t>::max();
  // is_number_integer() is also true for unsigned values, so the saturation check must come first.
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!std::isfinite(d)) return defalut;
    // Casting a double outside int64's range is undefined, so both ends are tested before the
    // cast. 2^63 is already one too large, hence >=, while -2^63 is exactly the smallest int64 and
    // passes, hence <.
    if (d >= 0x1p63) return std::numeric_limits<int64_t>::max();
    if (d < -0x1p63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);  // truncates, as the platform's integerValue does
  }
  return defalut;
}

double ZPPluginParamHelper::getFloatValue(const nlohmann::json& value, double defalut) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return value.get<double>();
  return defalut;
}

const nlohmann::json& ZPPluginParamHelper::at(const nlohmann::json& array, size_t index) {
  // A found slot is returned by reference into the array, so the reference is good only while the
  // array lives unchanged.
  if (!array.is_array() || index >= array.size()) return nullValue();
  return array[index];
}

const nlohmann::json& ZPPluginParamHelper::member(const nlohmann::json& dict, const std::string& key) {
  if (!dict.is_object()) return nullValue();
  // Uses find because operator[] on a const object requires the key to exist.
  auto it = dict.find(key);
  return it == dict.end() ? nullValue() : *it;
}

std::string ZPPluginParamHelper::getStringValueInDict(const nlohmann::json& dict, const std::string& key,
                                                      const std::string& defalut) {
  return getStringValue(member(dict, key), defalut);
}

bool ZPPluginParamHelper::getBoolValueInDict(const nlohmann::json& dict, const std::string& key, bool defalut) {
  return getBoolValue(member(dict, key), defalut);
}

int64_t ZPPluginParamHelper::getIntValueInDict(const nlohmann::json& dict, const std::string& key, int64_t defalut) {
  return getIntValue(member(dict, key), defalut);
}

double ZPPluginParamHelper::getFloatValueInDict(const nlohmann::json& dict, const std::string& key, double defalut) {
  return getFloatValue(member(dict, key), defalut);
}
