#include "platform/device/SensorHostControl.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Accelerometer.h"
#include "platform/device/ProximitySensor.h"

namespace {
// [x, y, z] in multiples of gravity, finite numbers only.
std::optional<AccelerometerSample> sample(const nlohmann::json& v) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  for (const auto& axis : v)
    if (!axis.is_number() || !std::isfinite(axis.get<double>())) return std::nullopt;
  return AccelerometerSample{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

std::optional<std::string> serveAccelerometer(const nlohmann::json& a) {
  const std::string usage = "\"accelerometer\" takes {\"hold\": [x, y, z]} and/or {\"samples\": [[x, y, z], ...]}";
  if (!a.is_object() || (!a.contains("hold") && !a.contains("samples"))) return usage;
  std::optional<AccelerometerSample> held;
  std::vector<AccelerometerSample> fed;
  if (a.contains("hold") && !(held = sample(a["hold"]))) return usage;
  if (a.contains("samples")) {
    if (!a["samples"].is_array()) return usage;
    for (const auto& s : a["samples"]) {
      auto one = sample(s);
      if (!one) return usage;
      fed.push_back(*one);
    }
  }
  // Checked whole before acting, so a bad line changes nothing.
  auto& accelerometer = Accelerometer::current();
  if (held) accelerometer.hold(*held);
  accelerometer.feed(fed);
  return std::nullopt;
}

std::optional<std::string> serveProximity(const nlohmann::json& p) {
  const std::string usage = "\"proximity\" takes {\"supported\": true or false} and/or {\"near\": true or false}";
  if (!p.is_object() || (!p.contains("supported") && !p.contains("near"))) return usage;
  if (p.contains("supported") && !p["supported"].is_boolean()) return usage;
  if (p.contains("near") && !p["near"].is_boolean()) return usage;
  auto& sensor = ProximitySensor::current();
  if (p.contains("supported")) sensor.setSupported(p["supported"].get<bool>());
  if (p.contains("near")) sensor.setNear(p["near"].get<bool>());
  return std::nullopt;
}
}  // namespace

bool SensorHostControl::handles(const nlohmann::json& line) {
  return line.is_object() && (line.contains("accelerometer") || line.contains("proximity"));
}

std::optional<std::string> SensorHostControl::serve(const nlohmann::json& line) {
  if (line.contains("accelerometer")) {
    if (auto error = serveAccelerometer(line["accelerometer"])) return error;
  }
  if (line.contains("proximity")) return serveProximity(line["proximity"]);
  return std::nullopt;
}
