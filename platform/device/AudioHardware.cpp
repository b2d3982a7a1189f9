/*
 * Keeps listeners by token and passes interruptions and route changes to them through one shared
 * delivery step.
 */
#include "platform/device/AudioHardware.h"

#include <vector>

AudioHardware& AudioHardware::current() {
  static AudioHardware hardware;
  return hardware;
}

int AudioHardware::addListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_[nextToken_] = std::move(listener);
  return nextToken_++;
}

void AudioHardware::removeListener(int token) {
  std::lock_guard lock(mutex_);
  listeners_.erase(token);
}

void AudioHardware::interrupt(int64_t type) { notify(Kind::Interruption, type); }

void AudioHardware::changeRoute(int64_t reason) { notify(Kind::RouteChange, reason); }

void AudioHardware::notify(Kind kind, int64_t value) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Copies are called after the lock is released, so a listener may add or remove listeners
    // without deadlock; one removed meanwhile can still hear this event.
    for (auto& [token, listener] : listeners_) listeners.push_back(listener);
  }
  for (auto& listener : listeners) listener(kind, value);
}
