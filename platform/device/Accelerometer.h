#pragma once
// The simulated accelerometer: what the phone feels, in multiples of Earth's gravity on the
// platform's axes, and the motion updates the platform makes of it. Tests and the host feed
// samples; while anyone listens, an update every `updateInterval` seconds on the hand-driven
// clock takes the next fed sample or, when none is waiting, repeats the last reading (the
// phone is held still). Main thread only; listeners run on it, from the clock's timer.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

struct AccelerometerSample {
  double x = 0;
  double y = 0;
  double z = -1;  // a new phone lies flat on its back, screen up
};

class Accelerometer {
 public:
  using Listener = std::function<void(const AccelerometerSample&)>;

  static Accelerometer& current();

  // ---- the world: how the phone is moved ----
  // Queued; each later update takes one, in order.
  void feed(const std::vector<AccelerometerSample>& samples);
  // The phone comes to rest in this position: waiting samples are dropped.
  void hold(const AccelerometerSample& reading);
  // The last reading an update took (or the held one).
  AccelerometerSample reading() const { return reading_; }
  size_t waitingSamples() const { return waiting_.size(); }

  // ---- the platform: updates to listeners ----
  double updateInterval() const { return interval_; }
  // Seconds between updates, at least 0.01; a running stream keeps its beat from now.
  void setUpdateInterval(double seconds);
  // The first listener starts the updates, the last one leaving stops them. Answers a token.
  int addListener(Listener listener);
  void removeListener(int token);
  size_t listenerCount() const { return listeners_.size(); }

  // A new phone: flat on its back, nothing waiting, nobody listening, interval 0.1 s.
  void reset();

 private:
  void restartBeat();
  void scheduleNext();
  void update();

  AccelerometerSample reading_;
  std::deque<AccelerometerSample> waiting_;
  double interval_ = 0.1;
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
  double beatStart_ = 0;       // clock time the current beat counts from
  uint64_t beats_ = 0;         // updates made since beatStart_
  uint64_t timer_ = 0;         // the scheduled update, 0 when none
};
