#pragma once
// The one test fixture that owns the main queue and the clock: the test's thread is the main
// thread; runUntilIdle() runs what is ready, advance() moves time and fires due timers.
#include <gtest/gtest.h>

class MainQueueFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static void runUntilIdle();
  static void advance(double seconds);
};
