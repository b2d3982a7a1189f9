#pragma once
// The shared remote command centre: the lock screen's play, pause, next-track,
// previous-track and toggle-play-pause commands. Commands the user presses on the device
// (RemoteControl) run on the main queue. Main thread only.
#include <string>

#include "platform/media/MPRemoteCommand.h"

class MPRemoteCommandCenter {
 public:
  static MPRemoteCommandCenter& sharedCommandCenter();

  MPRemoteCommand& playCommand() { return play_; }
  MPRemoteCommand& pauseCommand() { return pause_; }
  MPRemoteCommand& nextTrackCommand() { return next_; }
  MPRemoteCommand& previousTrackCommand() { return previous_; }
  MPRemoteCommand& togglePlayPauseCommand() { return toggle_; }
  // By the device's name ("play", "pause", "nextTrack", "previousTrack", "togglePlayPause").
  MPRemoteCommand* commandNamed(const std::string& name);
  // Removes the target from every command.
  void removeTarget(const void* target);

 private:
  MPRemoteCommandCenter();
  MPRemoteCommand play_, pause_, next_, previous_, toggle_;
};
