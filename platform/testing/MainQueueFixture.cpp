/*
 * Binds the main run loop to the test's thread and resets the shared scheduler around each test,
 * draining ready work before the last reset.
 */
#include "platform/testing/MainQueueFixture.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TaskScheduler.h"

void MainQueueFixture::SetUp() {
  RunLoop::main().bindToCurrentThread();
  TaskScheduler::shared().TEST_reset();
  start_ = Clock::now();
}

void MainQueueFixture::TearDown() {
  runUntilIdle();
  TaskScheduler::shared().TEST_reset();
}

void MainQueueFixture::runUntilIdle() { RunLoop::main().runUntilIdle(); }

void MainQueueFixture::advance(double seconds) { Clock::advance(seconds); }

std::string MainQueueFixture::elapsed() const { return secondsText(Clock::now() - start_); }

std::string MainQueueFixture::secondsText(double seconds) {
  std::string s = std::to_string(seconds);
  // to_string gives six decimals, so the zeros removed all follow the point: "10.000000" becomes
  // "10.", then "10".
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}
