#pragma once
// What the audio plugin needs of the optional recording module: permission, a recording
// to a file with a settings dictionary (AVAudioSettings.h keys), start, pause, stop. The
// module's class is looked up by name and may be missing. Main thread.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

class VNZeliRecordProtocol {
 public:
  virtual ~VNZeliRecordProtocol() = default;
  // The record permission: g_qlr_string_notDetermined, g_qlr_string_denied or "authorized".
  virtual std::string getAuthorizationStatus() = 0;
  // Asks the user; `block` gets whether it was granted, later, on the main queue.
  virtual void requestPermission(std::function<void(bool)> block) = 0;
  // Prepares a recording into the file at `url` (a file URL or a path); a failure comes
  // back in `error`.
  virtual void createWithUrl(const std::string& url, const nlohmann::json& settings, std::optional<NSError>* error) = 0;
  virtual bool prepareToStart() = 0;
  virtual bool start() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool isRecording() = 0;
};
