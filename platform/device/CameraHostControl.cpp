#include "platform/device/CameraHostControl.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/SimulatedCameras.h"

namespace {
const char* kUsage =
    "\"camera\" takes {\"back\" or \"front\": [picture file, ...]}, {\"step\": \"back\" or \"front\"}, "
    "{\"present\": {\"front\": false}}";

std::optional<CameraPosition> position(const std::string& name) {
  if (name == "back") return CameraPosition::Back;
  if (name == "front") return CameraPosition::Front;
  return std::nullopt;
}

// A line's wishes, read whole before any is applied, so that a bad line changes nothing.
struct CameraLine {
  std::vector<std::pair<CameraPosition, CameraPicture>> pictures;
  std::vector<std::pair<CameraPosition, bool>> present;
  std::optional<CameraPosition> step;
};

std::optional<std::string> readPictures(const nlohmann::json& c, const std::string& name, CameraLine& out) {
  if (!c.contains(name)) return std::nullopt;
  if (!c[name].is_array()) return kUsage;
  for (const auto& file : c[name]) {
    if (!file.is_string()) return kUsage;
    std::ifstream in(file.get<std::string>(), std::ios::binary);
    if (!in) return "camera: cannot read " + file.get<std::string>();
    CameraPicture picture;
    picture.encoded.assign(std::istreambuf_iterator<char>(in), {});
    out.pictures.emplace_back(*position(name), std::move(picture));
  }
  return std::nullopt;
}

std::optional<std::string> read(const nlohmann::json& c, CameraLine& out) {
  if (!c.is_object() || c.empty()) return kUsage;
  for (const auto& [key, value] : c.items())
    if (key != "back" && key != "front" && key != "step" && key != "present") return kUsage;
  for (const char* name : {"back", "front"})
    if (auto error = readPictures(c, name, out)) return error;
  if (c.contains("present")) {
    if (!c["present"].is_object()) return kUsage;
    for (const auto& [key, value] : c["present"].items()) {
      if (!position(key) || !value.is_boolean()) return kUsage;
      out.present.emplace_back(*position(key), value.get<bool>());
    }
  }
  if (c.contains("step")) {
    if (!c["step"].is_string() || !(out.step = position(c["step"].get<std::string>()))) return kUsage;
  }
  return std::nullopt;
}
}  // namespace

bool CameraHostControl::handles(const nlohmann::json& line) { return line.is_object() && line.contains("camera"); }

HostLineAnswer CameraHostControl::serve(const nlohmann::json& line) {
  CameraLine wishes;
  if (auto error = read(line["camera"], wishes)) return {error, std::nullopt};
  auto& cameras = SimulatedCameras::current();
  for (const auto& [where, present] : wishes.present) cameras.setPresent(where, present);
  for (auto& [where, picture] : wishes.pictures) cameras.queue(where, std::move(picture));
  if (wishes.step && !cameras.step(*wishes.step)) return {"camera: no picture queued for that camera", std::nullopt};
  return {};
}
