/*
 * Binds the test's own thread as main, then calls the check from it and, in a death test, from a
 * second thread.
 */
#include "platform/foundation/MainThreadCheck.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

TEST(MainThreadCheckDeathTest, OnlyTheBoundMainThreadPasses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RunLoop::main().bindToCurrentThread();
  vexoCheckMainThread("onMain");  // passes
  EXPECT_DEATH(std::thread([] { vexoCheckMainThread("UIView::setFrame"); }).join(),
               "UIView::setFrame is main thread only");
}
