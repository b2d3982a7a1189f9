/*
 * Reads a length as a number followed by an optional unit, after trimming blanks at both ends.
 * getMeasure wraps the same reader for text and turns its empty result into true.
 */
#include "platform/core/base/JLParse.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

std::optional<double> JL_Parse_GetMeasurement(const nlohmann::json& value, double reference) {
  // Numbers and booleans are points already, so the reference plays no part.
  if (ZPPluginParamHelper::isNumber(value)) return ZPPluginParamHelper::getFloatValue(value, 0);
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  text = text.substr(start);
  if (text.empty()) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double number = std::strtod(begin, &end);
  // An unmoved end means no number was read; the finite check turns away "nan", "inf" and
  // overflowing text such as "1e999".
  if (end == begin || !std::isfinite(number)) return std::nullopt;
  const std::string unit(end);
  if (unit.empty() || unit == "px") return number;
  // "50%" against 800 gives 800 * 50 / 100 = 400.
  if (unit == "%") return reference * number / 100.0;
  return std::nullopt;
}

bool getMeasure(const std::string& measure, double withStaff, double& value) {
  auto length = JL_Parse_GetMeasurement(nlohmann::json(measure), withStaff);
  if (!length) return true;
  value = *length;
  return false;
}
