#pragma once
// The core's own window over the app (its debug and capsule bar). This runtime shows none, so
// the engine answers no core window; the type exists for the callers that ask.
class QLRCoreWindow {
 public:
  bool getBarVisble() const { return barVisible_; }

 private:
  bool barVisible_ = false;
};
