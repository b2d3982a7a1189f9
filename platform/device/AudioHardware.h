#pragma once
// The phone's audio hardware as the outside changes it: another app or a call interrupts
// the app's audio (began 1, ended 0), and output devices come and go (route changes, with
// the platform's reasons: 1 new device available, 2 old device unavailable). The audio
// session stand-in listens. Any thread; listeners run on the calling thread, outside the lock.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

class AudioHardware {
 public:
  enum class Kind { Interruption, RouteChange };
  using Listener = std::function<void(Kind kind, int64_t value)>;

  static AudioHardware& current();

  int addListener(Listener listener);
  void removeListener(int token);

  void interrupt(int64_t type);        // 1 began, 0 ended
  void changeRoute(int64_t reason);    // 2: the headphones were unplugged

 private:
  void notify(Kind kind, int64_t value);

  mutable std::mutex mutex_;
  int nextToken_ = 1;                  // guarded by mutex_
  std::map<int, Listener> listeners_;  // guarded by mutex_
};
