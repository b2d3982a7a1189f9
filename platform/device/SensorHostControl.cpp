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

// A line's wishes, read whole before any is applied, so that a bad line changes nothing.
struct SensorLine {
  std::optional<AccelerometerSample> held;
  std::vector<AccelerometerSample> fed;
  std::optional<bool> supported;
  std::optional<bool> near;
};

std::optional<std::string> readAccelerometer(const nlohmann::json& a, SensorLine& out) {
  const std::string usage = "\"accelerometer\" takes {\"hold\": [x, y, z]} and/or {\"samples\": [[x, y, z], ...]}";
  if (!a.is_object() || (!a.contains("hold") && !a.contains("samples"))) return usage;
  if (a.contains("hold") && !(out.held = sample(a["hold"]))) return usage;
  if (a.contains("samples")) {
    if (!a["samples"].is_array()) return usage;
    for (const auto& s : a["samples"]) {
      auto one = sample(s);
      if (!one) return usage;
      out.fed.push_back(*one);
    }
  }
  return std::nullopt;
}

std::optional<std::string> readProximity(const nlohmann::json& p, SensorLine& out) {
  const std::string usage = "\"proximity\" takes {\"supported\": true or false} and/or {\"near\": true or false}";
  if (!p.is_object() || (!p.contains("supported") && !p.contains("near"))) return usage;
  if (p.contains("supported") && !p["supported"].is_boolean()) return usage;
  if (p.contains("near") && !p["near"].is_boolean()) return usage;
  if (p.contains("supported")) out.supported = p["supported"].get<bool>();
  if (p.contains("near")) out.near = p["near"].get<bool>();
  return std::nullopt;
}

void apply(const SensorLine& line) {
  auto& accelerometer = Accelerometer::current();
  if (line.held) accelerometer.hold(*line.held);
  accelerometer.feed(line.fed);
  auto& sensor = ProximitySensor::current();
  if (line.supported) sensor.setSupported(*line.supported);
  if (line.near) sensor.setNear(*line.near);
}
}  // namespace

HostLineAnswer SensorHostControl::serve(const nlohmann::json& line) {
  SensorLine wishes;
  if (line.contains("accelerometer")) {
    if (auto error = readAccelerometer(line["accelerometer"], wishes)) return {error, std::nullopt};
  }
  if (line.contains("proximity")) {
    if (auto error = readProximity(line["proximity"], wishes)) return {error, std::nullopt};
  }
  apply(wishes);
  return {};
}
