/*
 * Passes remote-control presses to registered listeners and stores the now-playing info, with one
 * mutex guarding both.
 */
#include "platform/device/RemoteControl.h"

#include <vector>

RemoteControl& RemoteControl::current() {
  static RemoteControl control;
  return control;
}

bool RemoteControl::isCommand(const std::string& command) {
  return command == "play" || command == "pause" || command == "nextTrack" || command == "previousTrack" ||
         command == "togglePlayPause";
}

int RemoteControl::addListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_[nextToken_] = std::move(listener);
  return nextToken_++;
}

void RemoteControl::removeListener(int token) {
  std::lock_guard lock(mutex_);
  listeners_.erase(token);
}

// Copies the listeners under the lock and calls them after it, so a listener may add or remove
// listeners. The command is passed on as it is, without asking isCommand.
bool RemoteControl::press(const std::string& command) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (auto& [token, listener] : listeners_) listeners.push_back(listener);
  }
  for (auto& listener : listeners) listener(command);
  // True means someone was registered, not that the command was acted on.
  return !listeners.empty();
}

nlohmann::json RemoteControl::nowPlaying() const {
  std::lock_guard lock(mutex_);
  return nowPlaying_;
}

void RemoteControl::setNowPlaying(nlohmann::json info) {
  std::lock_guard lock(mutex_);
  nowPlaying_ = std::move(info);
}

// Listeners stay registered across a reset.
void RemoteControl::reset() {
  std::lock_guard lock(mutex_);
  nowPlaying_ = nullptr;
}
