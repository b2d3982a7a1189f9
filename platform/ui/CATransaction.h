#pragma once
// The current animation transaction: the duration implicit layer animations take. Main
// thread only; nested transactions each start from the platform's quarter second.
class CATransaction {
 public:
  static void begin();
  static void commit();
  static double animationDuration();
  static void setAnimationDuration(double seconds);
};
