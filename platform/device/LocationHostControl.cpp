/*
 * Turns one location line into calls on the device's location model in two passes. `readLine`
 * checks each key and collects its value in a `LocationLine`; the first error ends the pass, and
 * the half-filled struct is dropped. Only a line read to its end goes to `apply`, which makes the
 * calls in a fixed order, whatever the order of the keys.
 */
#include "platform/device/LocationHostControl.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/device/DeviceLocation.h"

namespace {
using json = nlohmann::json;

// A line's wishes, read whole before any is applied, so that a bad line changes nothing.
struct LocationLine {
  std::optional<bool> services;
  std::optional<LocationPermission> permission;
  std::optional<bool> reducedAccuracy;
  std::optional<DeviceLocation::PromptAnswer> answer;
  std::vector<GeocoderPlace> places;
  std::optional<double> geocoderDelay;
  std::optional<CompassReading> heading;
  std::vector<LocationFix> fixes;
  bool fail = false;
};

// The type test guards `get<double>`, which throws on a value that is not a number.
bool finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// An optional number member; false when present and not a finite number.
bool readNumber(const json& object, const char* key, double& out) {
  auto it = object.find(key);
  // A missing key leaves `out` at the default the caller's struct gave it; an explicit null is
  // present, so it fails below.
  if (it == object.end()) return true;
  if (!finite(*it)) return false;
  out = it->get<double>();
  return true;
}

std::optional<LocationFix> readFix(const json& f) {
  // Only the coordinates are required; the other members keep the defaults of `LocationFix`.
  if (!f.is_object() || !f.contains("latitude") || !f.contains("longitude")) return std::nullopt;
  LocationFix fix;
  if (!readNumber(f, "latitude", fix.latitude) || !readNumber(f, "longitude", fix.longitude) ||
      !readNumber(f, "altitude", fix.altitude) || !readNumber(f, "horizontalAccuracy", fix.horizontalAccuracy) ||
      !readNumber(f, "verticalAccuracy", fix.verticalAccuracy) || !readNumber(f, "speed", fix.speed) ||
      !readNumber(f, "course", fix.course) || !readNumber(f, "timestamp", fix.timestamp))
    return std::nullopt;
  // The limits themselves pass: latitude 90 is taken, 90.5 is not. Other members need only be
  // finite.
  if (std::fabs(fix.latitude) > 90 || std::fabs(fix.longitude) > 180) return std::nullopt;
  return fix;
}

// One member of another type rejects the placemark as a whole; absent members stay empty and
// unknown keys are passed over. `{}` therefore gives a placemark with nothing read into it.
std::optional<PlaceDescription> readPlacemark(const json& p) {
  if (!p.is_object()) return std::nullopt;
  PlaceDescription d;
  const std::pair<const char*, std::optional<std::string>*> fields[] = {
      {"name", &d.name},
      {"thoroughfare", &d.thoroughfare},
      {"subThoroughfare", &d.subThoroughfare},
      {"locality", &d.locality},
      {"subLocality", &d.subLocality},
      {"administrativeArea", &d.administrativeArea},
      {"subAdministrativeArea", &d.subAdministrativeArea},
      {"postalCode", &d.postalCode},
      {"ISOcountryCode", &d.ISOcountryCode},
      {"country", &d.country},
  };
  for (const auto& [key, field] : fields) {
    auto it = p.find(key);
    if (it == p.end()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return d;
}

// Answers the error text, or nothing when the line is good. `nlohmann::json` iterates its keys in
// sorted order, so with two bad keys the error is about the one that sorts first: "fix" before
// "permission".
std::optional<std::string> readLine(const json& l, LocationLine& out) {
  if (!l.is_object() || l.empty()) return "\"location\" takes an object of settings, an answer, fixes or places";
  for (auto it = l.begin(); it != l.end(); ++it) {
    const std::string key = it.key();
    const json& v = it.value();
    if (key == "services" || key == "reducedAccuracy") {
      if (!v.is_boolean()) return "\"" + key + "\" must be true or false";
      (key == "services" ? out.services : out.reducedAccuracy) = v.get<bool>();
    } else if (key == "permission") {
      const std::pair<const char*, LocationPermission> names[] = {
          {"notDetermined", LocationPermission::NotDetermined},
          {"restricted", LocationPermission::Restricted},
          {"denied", LocationPermission::Denied},
          {"authorizedAlways", LocationPermission::AuthorizedAlways},
          {"authorizedWhenInUse", LocationPermission::AuthorizedWhenInUse}};
      // A value that matches no name, of whatever type, leaves `permission` empty, and that is the
      // error test below.
      for (const auto& [name, value] : names)
        if (v == name) out.permission = value;
      if (!out.permission)
        return "\"permission\" is \"notDetermined\", \"restricted\", \"denied\", \"authorizedAlways\" or "
               "\"authorizedWhenInUse\"";
    } else if (key == "answer") {
      // null is a real choice here (`Wait`), distinct from leaving the key out, which sets no
      // answer at all.
      if (v == "allow") out.answer = DeviceLocation::PromptAnswer::Allow;
      else if (v == "deny") out.answer = DeviceLocation::PromptAnswer::Deny;
      else if (v.is_null()) out.answer = DeviceLocation::PromptAnswer::Wait;
      else return "\"answer\" is \"allow\", \"deny\" or null (the prompt stays open)";
    } else if (key == "places") {
      const std::string usage =
          "\"places\" takes [{\"latitude\", \"longitude\", \"placemark\": {...}} or {..., \"error\": CODE}, ...]";
      if (!v.is_array()) return usage;
      for (const auto& p : v) {
        GeocoderPlace place;
        // Equal `contains` results mean both or neither were given; a place needs exactly one, a
        // placemark or an error.
        if (!p.is_object() || !p.contains("latitude") || !p.contains("longitude") ||
            !readNumber(p, "latitude", place.latitude) || !readNumber(p, "longitude", place.longitude) ||
            p.contains("placemark") == p.contains("error"))
          return usage;
        if (p.contains("placemark") && !(place.placemark = readPlacemark(p["placemark"]))) return usage;
        if (p.contains("error")) {
          // Whole numbers only: 2 is taken, 2.0 and "2" are not.
          if (!p["error"].is_number_integer()) return usage;
          place.errorCode = p["error"].get<int64_t>();
        }
        out.places.push_back(std::move(place));
      }
    } else if (key == "geocoderDelay") {
      // `finite` runs first so that the `get<double>` calls cannot throw; 0 and 3600 are both
      // accepted.
      if (!finite(v) || v.get<double>() < 0 || v.get<double>() > 3600)
        return "\"geocoderDelay\" takes seconds, 0 to 3600";
      out.geocoderDelay = v.get<double>();
    } else if (key == "heading") {
      CompassReading reading;
      if (!v.is_object() || !v.contains("magneticHeading") || !readNumber(v, "magneticHeading", reading.magneticHeading) ||
          !readNumber(v, "trueHeading", reading.trueHeading) || !readNumber(v, "headingAccuracy", reading.headingAccuracy))
        return "\"heading\" takes {\"magneticHeading\", \"trueHeading\", \"headingAccuracy\"} in degrees";
      out.heading = reading;
    } else if (key == "fix") {
      const std::string usage =
          "\"fix\" takes {\"latitude\", \"longitude\", ...} or a list of them (one update)";
      // A lone fix is wrapped in a list of one, so both forms take the same path. One bad fix
      // rejects the whole list.
      for (const auto& f : v.is_array() ? v : json::array({v})) {
        auto fix = readFix(f);
        if (!fix) return usage;
        out.fixes.push_back(*fix);
      }
      if (out.fixes.empty()) return usage;
    } else if (key == "fail") {
      // false is refused too: the key asks for an event, not a setting.
      if (v != true) return "\"fail\" takes true";
      out.fail = true;
    } else {
      return "unknown \"location\" key: " + key;
    }
  }
  return std::nullopt;
}

// In the documented order: settings first, then what the user answers, then what the world
// does, so that one line can set up a place and send the phone there.
void apply(const LocationLine& line) {
  auto& location = DeviceLocation::current();
  // These test presence, not the value: `{"services": false}` gives an engaged optional and does
  // turn services off.
  if (line.services) location.setServicesEnabled(*line.services);
  if (line.permission) location.setPermission(*line.permission);
  if (line.reducedAccuracy) location.setReducedAccuracy(*line.reducedAccuracy);
  if (line.answer) location.setPromptAnswer(*line.answer);
  location.addGeocoderPlaces(line.places);
  if (line.geocoderDelay) location.setGeocoderDelay(*line.geocoderDelay);
  if (line.heading) location.feedHeading(*line.heading);
  if (!line.fixes.empty()) location.feed(line.fixes);
  if (line.fail) location.fail(0);  // the platform's "location unknown"
}
}  // namespace

bool LocationHostControl::handles(const nlohmann::json& line) { return line.is_object() && line.contains("location"); }

HostLineAnswer LocationHostControl::serve(const nlohmann::json& line) {
  LocationLine wishes;
  // `line` is const, so `[]` cannot add a missing key: callers check `handles` first.
  if (auto error = readLine(line["location"], wishes)) return {error, std::nullopt};
  apply(wishes);
  return {};
}
