/*
 * Carries out the requests in one line's "audioDevice" object in a fixed order, whatever the order
 * of its keys: display, interruption, route, press. The first bad value ends the work with an
 * error, and requests handled before it have already taken effect.
 */
#include "platform/media/AudioDeviceHostControl.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/device/AudioHardware.h"
#include "platform/device/RemoteControl.h"
#include "platform/media/AudioServices.h"

HostLineAnswer AudioDeviceHostControl::serve(const nlohmann::json& line) {
  const auto& a = line["audioDevice"];
  if (!a.is_object()) return hostLineError("\"audioDevice\" takes an object");
  HostLineAnswer answer;
  // Only the presence of these keys counts, not their values. The state is read before the actions
  // below, so a line with both "show" and "press" prints what was playing before the press.
  if (a.contains("show") || a.contains("systemSounds")) {
    nlohmann::ordered_json out;
    if (a.contains("show")) out["nowPlaying"] = RemoteControl::current().nowPlaying();
    if (a.contains("systemSounds")) out["systemSounds"] = AudioServicesTEST_played();
    answer.line = std::move(out);
  }
  if (a.contains("interruption")) {
    const auto& v = a["interruption"];
    if (v != "began" && v != "ended") return hostLineError("\"interruption\" is \"began\" or \"ended\"");
    AudioHardware::current().interrupt(v == "began" ? 1 : 0);
  }
  if (a.contains("route")) {
    const auto& v = a["route"];
    if (v != "oldDeviceUnavailable" && v != "newDeviceAvailable")
      return hostLineError("\"route\" is \"oldDeviceUnavailable\" or \"newDeviceAvailable\"");
    AudioHardware::current().changeRoute(v == "oldDeviceUnavailable" ? 2 : 1);
  }
  if (a.contains("press")) {
    const auto& v = a["press"];
    // The type is tested first because get throws on a value that is not a string.
    if (!v.is_string() || !RemoteControl::isCommand(v.get<std::string>()))
      return hostLineError("\"press\" is \"play\", \"pause\", \"nextTrack\", \"previousTrack\" or \"togglePlayPause\"");
    RemoteControl::current().press(v.get<std::string>());
  }
  return answer;
}
