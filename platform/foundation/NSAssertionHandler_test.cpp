/*
 * Reports one failure with no handler set and looks for it in the log, then a second that an
 * installed handler must receive.
 */
#include "platform/foundation/NSAssertionHandler.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/SystemLog.h"

namespace {

TEST(NSAssertionHandlerTest, TheDefaultLogsAndGoesOnAHandlerReadsTheNameAndReason) {
  SystemLog::clear();
  NSAssertionHandler::handleFailure("InvalidThing", "Invalid thing 7");
  ASSERT_FALSE(SystemLog::lines().empty());
  EXPECT_EQ(SystemLog::lines().back(), "*** Assertion failure: InvalidThing: Invalid thing 7");

  std::string seen;
  NSAssertionHandler::setHandler([&seen](const std::string& name, const std::string& reason) { seen = name + "|" + reason; });
  NSAssertionHandler::handleFailure("A", "b");
  // Removed at once: the handler is process-wide and refers to the local seen.
  NSAssertionHandler::setHandler(nullptr);
  EXPECT_EQ(seen, "A|b");
}

}  // namespace
