#pragma once
// The one test fixture that owns the main queue and the clock: the test's thread is the main
// thread; runUntilIdle() runs what is ready, advance() moves time and fires due timers.
#include <string>

#include <gtest/gtest.h>

class MainQueueFixture : public ::testing::Test {
 public:
  // Seconds as short text: no trailing zeros, no trailing point ("1.5", "3").
  static std::string secondsText(double seconds);

 protected:
  void SetUp() override;
  void TearDown() override;
  static void runUntilIdle();
  static void advance(double seconds);
  // The clock's seconds since SetUp as secondsText; callable from any thread.
  std::string elapsed() const;

 private:
  double start_ = 0;
};
