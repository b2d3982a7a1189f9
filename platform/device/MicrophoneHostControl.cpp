/*
 * Turns one host line into calls on the shared microphone. The keys are handled in a fixed order,
 * permission, answer, tone, wav, so a line that sets a permission and feeds sound has the
 * permission in place first. Each key is checked just before it is applied, so an error in a later
 * key leaves the earlier ones in effect.
 */
#include "platform/device/MicrophoneHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/device/Microphone.h"

HostLineAnswer MicrophoneHostControl::serve(const nlohmann::json& line) {
  // The key must be present: operator[] on a const json does not add a missing one.
  const auto& m = line["microphone"];
  if (!m.is_object()) return hostLineError("\"microphone\" takes an object");
  auto& microphone = Microphone::current();
  if (m.contains("permission")) {
    const auto& p = m["permission"];
    if (p == "authorized") microphone.setPermission(Microphone::Permission::Authorized);
    else if (p == "denied") microphone.setPermission(Microphone::Permission::Denied);
    else if (p == "notDetermined") microphone.setPermission(Microphone::Permission::NotDetermined);
    else return hostLineError("\"permission\" is \"authorized\", \"denied\" or \"notDetermined\"");
  }
  if (m.contains("answer")) {
    if (!m["answer"].is_boolean()) return hostLineError("\"answer\" must be true or false");
    microphone.setPromptAnswer(m["answer"].get<bool>());
  }
  if (m.contains("tone")) {
    const auto number = [&](const char* key, double fallback) {
      // A missing or non-numeric option takes its fallback without an error.
      return m.contains(key) && m[key].is_number() ? m[key].get<double>() : fallback;
    };
    const double seconds = number("seconds", 1), rate = number("rate", 48000), channels = number("channels", 1);
    // Channels are compared before the cast to int, so 1.5 is refused rather than cut to 1.
    if (!m["tone"].is_number() || seconds <= 0 || seconds > 3600 || rate < 1000 || rate > 192000 ||
        (channels != 1 && channels != 2))
      return hostLineError("\"tone\" takes a frequency, with \"seconds\" (0..3600], \"rate\", \"channels\" 1 or 2");
    microphone.feedTone(m["tone"].get<double>(), seconds, int(rate), int(channels), number("amplitude", 0.5));
  }
  if (m.contains("wav")) {
    if (!m["wav"].is_string() || !microphone.feedWAVFile(m["wav"].get<std::string>()))
      return hostLineError("\"wav\" takes the path of a 16-bit PCM WAV file");
  }
  return {};
}
