#include "platform/testing/MainQueueFixture.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TaskScheduler.h"

void MainQueueFixture::SetUp() {
  RunLoop::main().bindToCurrentThread();
  TaskScheduler::shared().TEST_reset();
}

void MainQueueFixture::TearDown() {
  runUntilIdle();
  TaskScheduler::shared().TEST_reset();
}

void MainQueueFixture::runUntilIdle() { RunLoop::main().runUntilIdle(); }

void MainQueueFixture::advance(double seconds) { Clock::advance(seconds); }
