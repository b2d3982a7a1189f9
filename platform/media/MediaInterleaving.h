#pragma once
// Private to platform/media: keeps the inputs of one writer close together in time. An input
// whose latest sample is more than the window past that of another input still being fed
// waits until that one catches up or finishes, so the file's tracks interleave as they are
// written, the container holds few packets back, and one track's encoder does not take the
// machine while the other starves (a sound track encodes many times faster than its video).
// An input counts once it has taken a sample, so one that is never fed holds nobody back.
// Any thread.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class MediaInterleaving {
 public:
  explicit MediaInterleaving(double windowSeconds) : window_(windowSeconds) {}

  // A new input's lane.
  size_t addLane();
  // Whether the lane may take another sample now.
  bool mayTake(size_t lane) const;
  // The lane took a sample at `seconds` (from the session's start).
  void took(size_t lane, double seconds);
  // The lane takes no more samples.
  void finish(size_t lane);
  // Writing ended: no lane waits any more.
  void stop();

  enum class Turn { Now, Later, Never };
  // Now when the lane may take a sample; Later when it waits, and `wake` runs once as soon as
  // it may, or as writing stops; Never when the lane is finished or writing stopped.
  Turn turnFor(size_t lane, std::function<void()> wake);

 private:
  struct Lane {
    double at = 0;
    bool started = false, finished = false;
    std::vector<std::function<void()>> waiting;
  };
  bool mayTakeLocked(size_t lane) const;
  template <class Change>
  void changeThenWake(size_t lane, Change change);
  void wakeUnlocking(std::unique_lock<std::mutex>& lock);

  const double window_;
  mutable std::mutex mutex_;
  std::vector<Lane> lanes_;
  bool stopped_ = false;
};
