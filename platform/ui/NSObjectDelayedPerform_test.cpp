/*
 * Drives delayed performs by advancing the clock by hand, and separately checks that an image
 * context produces pixels at its scale and is gone once ended.
 */
#include "platform/ui/NSObjectDelayedPerform.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/graphics/CGContext.h"

class NSObjectDelayedPerformTest : public MainQueueFixture {};

TEST_F(NSObjectDelayedPerformTest, RunsAfterTheDelayUnlessItsTargetCancelled) {
  auto a = std::make_shared<NSObject>(), b = std::make_shared<NSObject>();
  int ranA = 0, ranB = 0;
  NSObjectPerformAfterDelay(a, 4, [&](NSObject&) { ++ranA; });
  NSObjectPerformAfterDelay(a, 2, [&](NSObject&) { ++ranA; });
  NSObjectPerformAfterDelay(b, 4, [&](NSObject&) { ++ranB; });
  EXPECT_EQ(NSObjectPendingPerformCount(a.get()), 2u);
  // At 3 seconds only the perform with delay 2 has run; the one due at 4 is then cancelled, while
  // b's, due at the same time, still runs by 5.
  Clock::advance(3);
  EXPECT_EQ(ranA, 1);
  NSObjectCancelPreviousPerformRequestsWithTarget(a.get());
  Clock::advance(2);
  EXPECT_EQ(ranA, 1);
  EXPECT_EQ(ranB, 1);
  NSObjectPerformAfterDelay(a, 1, [&](NSObject&) { ++ranA; });
  a.reset();  // gone: nothing runs
  Clock::advance(2);
  EXPECT_EQ(ranA, 1);
}

TEST_F(NSObjectDelayedPerformTest, ImageContextsGiveTheirPixelsAtTheirScale) {
  UIGraphicsBeginImageContextWithOptions({10, 5}, false, 2);
  UIGraphicsGetCurrentContext()->fillRect(CGRectMake(0, 0, 5, 5), {1, 0, 0, 1});
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(10, 5));
  // 10 points at scale 2 give 20 pixels; the fill covers columns 0 to 9, so column 2 is red and
  // column 15 stays clear.
  EXPECT_EQ(image->CGImage()->width(), 20);
  EXPECT_EQ(image->CGImage()->pixelAt(2, 2)[0], 255);
  EXPECT_EQ(image->CGImage()->pixelAt(15, 2)[3], 0);
  EXPECT_FALSE(UIGraphicsGetCurrentContext());
  EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
}
