#include "platform/device/CameraHostControl.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Camera.h"

namespace {
const char* const kUsage =
    "\"camera\" takes {\"permission\", \"answer\", \"cameras\", \"photo\", \"record\", \"stop\", \"movie\", \"cancel\"}";

// A line's wishes, read whole before any is applied, so that a bad line changes nothing.
struct CameraLine {
  std::optional<Camera::Permission> permission;
  std::optional<bool> answer;
  std::optional<std::map<int64_t, CameraLens>> lenses;
  std::vector<CameraAction> actions;
};

std::optional<std::string> readPermission(const nlohmann::json& v, CameraLine& out) {
  static const std::map<std::string, Camera::Permission> kStates = {
      {"notDetermined", Camera::Permission::NotDetermined}, {"restricted", Camera::Permission::Restricted},
      {"denied", Camera::Permission::Denied}, {"authorized", Camera::Permission::Authorized}};
  auto found = v.is_string() ? kStates.find(v.get<std::string>()) : kStates.end();
  if (found == kStates.end()) return "\"permission\" is \"authorized\", \"denied\", \"restricted\" or \"notDetermined\"";
  out.permission = found->second;
  return std::nullopt;
}

// {"rear": ["photo", "video"], "front": ["photo"]}: the cameras the phone has, and what each takes.
std::optional<std::string> readCameras(const nlohmann::json& v, CameraLine& out) {
  const std::string usage = "\"cameras\" takes {\"rear\": [\"photo\", \"video\"], \"front\": [...]}";
  if (!v.is_object()) return usage;
  std::map<int64_t, CameraLens> lenses;
  for (const auto& [name, kinds] : v.items()) {
    if ((name != "rear" && name != "front") || !kinds.is_array()) return usage;
    CameraLens lens{false, false};
    for (const auto& kind : kinds) {
      if (kind == "photo") lens.photo = true;
      else if (kind == "video") lens.video = true;
      else return usage;
    }
    lenses[name == "rear" ? Camera::kRear : Camera::kFront] = lens;
  }
  out.lenses = std::move(lenses);
  return std::nullopt;
}

std::optional<std::string> readFileAction(const nlohmann::json& line, const char* key, CameraAction::Kind kind,
                                          CameraLine& out) {
  if (!line.contains(key)) return std::nullopt;
  const auto& v = line[key];
  std::error_code ec;
  if (!v.is_string() || !std::filesystem::is_regular_file(v.get<std::string>(), ec))
    return "\"" + std::string(key) + "\" takes the path of a file";
  out.actions.push_back({kind, v.get<std::string>()});
  return std::nullopt;
}

std::optional<std::string> readFlag(const nlohmann::json& line, const char* key, CameraAction::Kind kind,
                                    CameraLine& out) {
  if (!line.contains(key)) return std::nullopt;
  if (line[key] != true) return "\"" + std::string(key) + "\" takes true";
  out.actions.push_back({kind, {}});
  return std::nullopt;
}

std::optional<std::string> read(const nlohmann::json& c, CameraLine& out) {
  if (!c.is_object() || c.empty()) return kUsage;
  for (const auto& [key, value] : c.items()) {
    static const char* const kKeys[] = {"permission", "answer", "cameras", "photo", "record", "stop", "movie", "cancel"};
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return kUsage;
  }
  if (c.contains("permission"))
    if (auto error = readPermission(c["permission"], out)) return error;
  if (c.contains("answer")) {
    if (!c["answer"].is_boolean()) return "\"answer\" takes true or false";
    out.answer = c["answer"].get<bool>();
  }
  if (c.contains("cameras"))
    if (auto error = readCameras(c["cameras"], out)) return error;
  if (auto error = readFileAction(c, "photo", CameraAction::Kind::Photo, out)) return error;
  if (auto error = readFileAction(c, "record", CameraAction::Kind::Record, out)) return error;
  if (auto error = readFlag(c, "stop", CameraAction::Kind::Stop, out)) return error;
  if (c.contains("movie")) {  // recording the movie, then stopping
    if (auto error = readFileAction(c, "movie", CameraAction::Kind::Record, out)) return error;
    out.actions.push_back({CameraAction::Kind::Stop, {}});
  }
  if (auto error = readFlag(c, "cancel", CameraAction::Kind::Cancel, out)) return error;
  return std::nullopt;
}
}  // namespace

bool CameraHostControl::handles(const nlohmann::json& line) { return line.is_object() && line.contains("camera"); }

HostLineAnswer CameraHostControl::serve(const nlohmann::json& line) {
  CameraLine wishes;
  if (auto error = read(line["camera"], wishes)) return {error, std::nullopt};
  auto& camera = Camera::current();
  if (wishes.permission) camera.setPermission(*wishes.permission);
  if (wishes.answer) camera.setPromptAnswer(*wishes.answer);
  if (wishes.lenses) camera.setLenses(*wishes.lenses);
  for (const auto& action : wishes.actions)
    if (!camera.act(action)) return {"the camera screen cannot take that now", std::nullopt};
  return {};
}
