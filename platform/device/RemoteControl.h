#pragma once
// The phone's lock screen and control centre: the user presses a remote command there
// (play, pause, next track, previous track, toggle play/pause), and the screen shows the
// now-playing information the app set. The media stand-ins listen and set. Any thread;
// listeners run on the pressing thread, outside the lock.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class RemoteControl {
 public:
  using Listener = std::function<void(const std::string& command)>;

  static RemoteControl& current();
  // The command names the user can press.
  static bool isCommand(const std::string& command);

  int addListener(Listener listener);
  void removeListener(int token);
  // The user presses a command; answers whether anyone listened.
  bool press(const std::string& command);

  // What the lock screen shows: null when nothing plays.
  nlohmann::json nowPlaying() const;
  void setNowPlaying(nlohmann::json info);

  void reset();

 private:
  mutable std::mutex mutex_;
  int nextToken_ = 1;                  // guarded by mutex_
  std::map<int, Listener> listeners_;  // guarded by mutex_
  nlohmann::json nowPlaying_;          // guarded by mutex_
};
