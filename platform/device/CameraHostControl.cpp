/*
 * Turns one camera line of the host protocol into changes on the simulated cameras, in two passes.
 * The first parses the JSON into a CameraLine, with one reader per kind of value. The second, in
 * serve, applies that record to SimulatedCameras::current(). The readers share one convention:
 * they return an error text on failure and nullopt on success or, where they look up the key
 * themselves, when it is absent. A value that is set thus means stop.
 */
#include "platform/device/CameraHostControl.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/SimulatedCameras.h"
#include "platform/foundation/FileUtil.h"

namespace {
const char* kCameraUsage =
    "\"camera\" takes {\"back\" or \"front\": [picture file, ...]}, {\"step\": \"back\" or \"front\"}, "
    "{\"present\": {\"front\": false}}, {\"takes\": {\"back\": [\"photo\", \"video\"]}}, {\"permission\": state}, "
    "{\"answer\": bool}, {\"photo\": file}, {\"record\": file}, {\"stop\": true}, {\"movie\": file}, {\"cancel\": true}";

// Names match exactly, case included; any other text gives nullopt, which callers must test before
// dereferencing.
std::optional<CameraPosition> position(const std::string& name) {
  if (name == "back") return CameraPosition::Back;
  if (name == "front") return CameraPosition::Front;
  return std::nullopt;
}

// A line's wishes, read whole before any is applied, so that a bad line changes nothing.
struct CameraLine {
  std::vector<std::pair<CameraPosition, CameraPicture>> pictures;
  std::vector<std::pair<CameraPosition, bool>> present;
  std::vector<std::pair<CameraPosition, CameraLens>> lenses;
  std::optional<CameraPosition> step;
  std::optional<CameraPermission> permission;
  std::optional<bool> answer;
  std::vector<CameraAction> actions;  // what the user does on the camera screen, in this order
};

// The contains test comes first because indexing a const JSON object with a missing key is
// undefined. The name must be "back" or "front", since position(name) is dereferenced unchecked.
std::optional<std::string> readPictures(const nlohmann::json& c, const std::string& name, CameraLine& out) {
  if (!c.contains(name)) return std::nullopt;
  if (!c[name].is_array()) return kCameraUsage;
  for (const auto& file : c[name]) {
    if (!file.is_string()) return kCameraUsage;
    // The bytes are loaded while reading, so an unreadable file is reported before any camera is
    // touched.
    auto bytes = readFileContents(file.get<std::string>());
    if (!bytes) return "camera: cannot read " + file.get<std::string>();
    CameraPicture picture;
    picture.encoded = std::move(bytes).value();
    out.pictures.emplace_back(*position(name), std::move(picture));
  }
  return std::nullopt;
}

std::optional<std::string> readPermission(const nlohmann::json& v, CameraLine& out) {
  static const std::map<std::string, CameraPermission> kStates = {
      {"notDetermined", CameraPermission::NotDetermined}, {"restricted", CameraPermission::Restricted},
      {"denied", CameraPermission::Denied}, {"authorized", CameraPermission::Authorized}};
  // A value that is not a string takes the same path as an unknown name, and get never throws on a
  // wrong type.
  auto found = v.is_string() ? kStates.find(v.get<std::string>()) : kStates.end();
  if (found == kStates.end()) return "\"permission\" is \"authorized\", \"denied\", \"restricted\" or \"notDetermined\"";
  out.permission = found->second;
  return std::nullopt;
}

// {"back": ["photo", "video"], "front": ["photo"]}: what each camera takes.
std::optional<std::string> readTakes(const nlohmann::json& v, CameraLine& out) {
  const char* usage = "\"takes\" is {\"back\" or \"front\": [\"photo\", \"video\"]}";
  if (!v.is_object()) return usage;
  for (const auto& [name, kinds] : v.items()) {
    if (!position(name) || !kinds.is_array()) return usage;
    // Both kinds start off, so the list is the whole truth for that camera: ["photo"] turns video
    // off, and [] leaves a camera that takes neither.
    CameraLens lens{false, false};
    for (const auto& kind : kinds) {
      // An element that is not a string equals neither text and ends in the usage error.
      if (kind == "photo") lens.photo = true;
      else if (kind == "video") lens.video = true;
      else return usage;
    }
    out.lenses.emplace_back(*position(name), lens);
  }
  return std::nullopt;
}

std::optional<std::string> readFileAction(const nlohmann::json& c, const char* key, CameraAction::Kind kind,
                                          CameraLine& out) {
  if (!c.contains(key)) return std::nullopt;
  const auto& v = c[key];
  // With an error code the check answers false instead of throwing. Directories are refused too.
  // Only the path is passed on; the content is not read here.
  std::error_code ec;
  if (!v.is_string() || !std::filesystem::is_regular_file(v.get<std::string>(), ec))
    return "\"" + std::string(key) + "\" takes the path of a file";
  out.actions.push_back({kind, v.get<std::string>()});
  return std::nullopt;
}

std::optional<std::string> readFlag(const nlohmann::json& c, const char* key, CameraAction::Kind kind, CameraLine& out) {
  if (!c.contains(key)) return std::nullopt;
  // Only the JSON boolean true passes. Both false and the number 1 are errors, so a flag cannot be
  // written as switched off; it has to be left out.
  if (c[key] != true) return "\"" + std::string(key) + "\" takes true";
  out.actions.push_back({kind, {}});
  return std::nullopt;
}

// The order of the calls below fixes the order of the user's actions, whatever order the keys have
// in the line: photo, record, stop, movie, cancel. For example, {"cancel": true, "movie": m,
// "photo": p} becomes Photo, Record, Stop, Cancel.
std::optional<std::string> read(const nlohmann::json& c, CameraLine& out) {
  static const char* const kKeys[] = {"back",   "front", "step",   "present", "takes", "permission",
                                      "answer", "photo", "record", "stop",    "movie", "cancel"};
  if (!c.is_object() || c.empty()) return kCameraUsage;
  // Unknown keys are refused, so a misspelt key gives an error rather than being ignored.
  for (const auto& [key, value] : c.items())
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return kCameraUsage;
  for (const char* name : {"back", "front"})
    if (auto error = readPictures(c, name, out)) return error;
  if (c.contains("present")) {
    if (!c["present"].is_object()) return kCameraUsage;
    for (const auto& [key, value] : c["present"].items()) {
      if (!position(key) || !value.is_boolean()) return kCameraUsage;
      out.present.emplace_back(*position(key), value.get<bool>());
    }
  }
  if (c.contains("takes"))
    if (auto error = readTakes(c["takes"], out)) return error;
  if (c.contains("step")) {
    // The assignment sits inside the test: an unknown name leaves step empty, which reads as false
    // and gives the usage error.
    if (!c["step"].is_string() || !(out.step = position(c["step"].get<std::string>()))) return kCameraUsage;
  }
  if (c.contains("permission"))
    if (auto error = readPermission(c["permission"], out)) return error;
  if (c.contains("answer")) {
    if (!c["answer"].is_boolean()) return "\"answer\" takes true or false";
    out.answer = c["answer"].get<bool>();
  }
  if (auto error = readFileAction(c, "photo", CameraAction::Kind::Photo, out)) return error;
  if (auto error = readFileAction(c, "record", CameraAction::Kind::Record, out)) return error;
  if (auto error = readFlag(c, "stop", CameraAction::Kind::Stop, out)) return error;
  if (c.contains("movie")) {  // recording the movie, then stopping
    if (auto error = readFileAction(c, "movie", CameraAction::Kind::Record, out)) return error;
    // Added only after the Record above was accepted, so a bad path never leaves a Stop without
    // its recording.
    out.actions.push_back({CameraAction::Kind::Stop, {}});
  }
  return readFlag(c, "cancel", CameraAction::Kind::Cancel, out);
}
}  // namespace

// Looks only at the presence of the key, not at its value. serve indexes "camera" on a const
// object, so it needs a line that passes this test.
bool CameraHostControl::handles(const nlohmann::json& line) { return line.is_object() && line.contains("camera"); }

HostLineAnswer CameraHostControl::serve(const nlohmann::json& line) {
  CameraLine wishes;
  if (auto error = read(line["camera"], wishes)) return {error, std::nullopt};
  // The settings come before the user's actions, so the actions meet the world this same line
  // describes.
  auto& cameras = SimulatedCameras::current();
  for (const auto& [where, present] : wishes.present) cameras.setPresent(where, present);
  for (const auto& [where, lens] : wishes.lenses) cameras.setLens(where, lens);
  if (wishes.permission) cameras.setPermission(*wishes.permission);
  if (wishes.answer) cameras.setPromptAnswer(*wishes.answer);
  // Queued before the step below, so one line can bring a picture and step to it. The bytes are
  // moved out of wishes.
  for (auto& [where, picture] : wishes.pictures) cameras.queue(where, std::move(picture));
  // A refused step or action depends on the cameras' state and is found while applying; what was
  // applied before it stays in place.
  if (wishes.step && !cameras.step(*wishes.step)) return {"camera: no picture queued for that camera", std::nullopt};
  for (const auto& action : wishes.actions)
    if (!cameras.act(action)) return {"camera: the camera screen cannot take that now", std::nullopt};
  return {};
}
