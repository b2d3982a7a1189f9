/*
 * Converts points between page JSON, comma-separated text, script text and the platform's
 * coordinates. Texts and calls put the longitude first, while both structs hold the latitude
 * first, so the order matters wherever a pair is built. Page JSON goes through degrees and can
 * yield no point; the text lists go through split and numberIn, where a value that is no number
 * counts as 0.
 */
#include "plugins/location/ZPMapCoordinate.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/location/ZPMapScript.h"

namespace {
// A number (a boolean reads as one), or a text that is one; 0 for anything else. Empty when it is not finite.
std::optional<double> degrees(const nlohmann::json& value) {
  double d = ZPPluginParamHelper::getFloatValue(value, 0);
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    d = std::strtod(text.c_str(), &end);
    // No number was read, as in "abc"; "12abc" gives 12.
    if (end == text.c_str()) d = 0;
  }
  // strtod also reads "nan" and "inf", and gives infinity for "1e999".
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Keeps empty parts, so positions hold: "1,,2" gives "1", "", "2", and an empty text gives one
// empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The token must not be empty: find would match at start each time and the loop would never end.
std::vector<std::string> splitAt(const std::string& text, const std::string& token) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + token.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

double numberIn(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
}  // namespace

std::optional<ZPMapCoordinate> ZPMapCoordinate::pointWithJSON(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  // A const json must not be indexed by a missing key, hence the contains test; the null put in
  // its place reads as 0.
  auto longitude = degrees(value.contains("longitude") ? value["longitude"] : nlohmann::json());
  auto latitude = degrees(value.contains("latitude") ? value["latitude"] : nlohmann::json());
  if (!longitude || !latitude) return std::nullopt;
  return pointWithLongitude(*longitude, *latitude);
}

std::optional<std::vector<ZPMapCoordinate>> ZPMapCoordinate::arrayWithJSON(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<ZPMapCoordinate> points;
  for (const auto& item : value)
    if (auto point = pointWithJSON(item)) points.push_back(*point);
  return points;
}

nlohmann::json ZPMapCoordinate::toJSON() const { return {{"longitude", longitude}, {"latitude", latitude}}; }

std::string ZPMapCoordinate::JSObject() const {
  // A nameless function called on the spot is a value only inside an expression, such as an
  // argument; at the start of a statement it would not parse.
  return ZPMapScript::format("function (){    var point = new vexo.maps.Point(%f, %f);    return point;    }()",
                             longitude, latitude);
}

std::optional<std::vector<ZPMapCoordinate>> ZPMapCoordinate::coordinateListString2Array(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const auto values = split(text, ',');
  std::vector<ZPMapCoordinate> points;
  // "1,2,3" gives the point (1, 2); the 3 has no partner.
  for (size_t i = 0; i + 1 < values.size(); i += 2)
    points.push_back(pointWithLongitude(numberIn(values[i]), numberIn(values[i + 1])));
  return points;
}

std::vector<CLLocationCoordinate2D> ZPMapCoordinate::coordinatesForString(const std::string& text,
                                                                          size_t* coordinateCount,
                                                                          const std::string& parseToken) {
  const std::string token = parseToken.empty() ? "," : parseToken;
  std::vector<std::string> values;
  if (!text.empty()) {
    // Values lie between tokens and commas alike.
    for (const auto& piece : splitAt(text, token))
      for (auto& value : split(piece, ',')) values.push_back(std::move(value));
  }
  // With the token ";" the text "116.4,39.9;116.5,40" gives four values, so two pairs, the first
  // stored as {39.9, 116.4}.
  const size_t count = values.size() / 2;
  if (coordinateCount) *coordinateCount = count;
  std::vector<CLLocationCoordinate2D> coords;
  coords.reserve(count);
  for (size_t i = 0; i < count; ++i) coords.push_back({numberIn(values[2 * i + 1]), numberIn(values[2 * i])});
  return coords;
}

std::vector<ZPMapCoordinate> ZPMapCoordinate::coordinateListWithCoords(const CLLocationCoordinate2D* coords,
                                                                       size_t count) {
  std::vector<ZPMapCoordinate> points;
  // A null array gives no points, whatever count says.
  for (size_t i = 0; coords && i < count; ++i) points.push_back(pointWithLongitude(coords[i].longitude, coords[i].latitude));
  return points;
}

std::vector<CLLocationCoordinate2D> ZPMapCoordinate::array2CLCoordinatesAlloc(const std::vector<ZPMapCoordinate>& points) {
  std::vector<CLLocationCoordinate2D> coords;
  coords.reserve(points.size());
  for (const auto& p : points) coords.push_back(p.point2CLCoordinate());
  return coords;
}
