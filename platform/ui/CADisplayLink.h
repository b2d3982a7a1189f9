#pragma once
// A timer in step with the screen's refresh, on the hand-driven clock: once added to the
// main run loop it calls its action every frame until it is paused or invalidated. Like the
// platform's link it keeps its target alive until invalidated, so callers that must not be
// kept pass a weak proxy. Main thread only.
#include <functional>
#include <memory>

class NSTimer;

class CADisplayLink : public std::enable_shared_from_this<CADisplayLink> {
 public:
  using Action = std::function<void(CADisplayLink&)>;
  // `target` is held (strongly) until invalidate.
  static std::shared_ptr<CADisplayLink> displayLinkWithTarget(std::shared_ptr<void> target, Action action);

  // The main run loop in its common modes: the one loop here.
  void addToMainRunLoop();
  bool isPaused() const { return paused_; }
  void setPaused(bool paused);
  void invalidate();
  bool isValid() const { return valid_; }
  // Seconds between frames.
  double duration() const { return frameDuration(); }
  double timestamp() const { return timestamp_; }

  // The screen's frame duration, 1/60 s unless a test sets another.
  static double frameDuration();
  static void setFrameDuration(double seconds);

  CADisplayLink(std::shared_ptr<void> target, Action action) : target_(std::move(target)), action_(std::move(action)) {}
  ~CADisplayLink();

 private:
  void schedule();
  void unschedule();
  void tick();

  std::shared_ptr<void> target_;
  Action action_;
  std::shared_ptr<NSTimer> timer_;
  bool added_ = false;
  bool paused_ = false;
  bool valid_ = true;
  double timestamp_ = 0;
};
