/*
 * Checks the parts of the shared manager that hold state: the option, the crop callbacks and who
 * may take them, together with the view helpers that read a frame. The manager outlives each test,
 * so callbacks that refer to locals are cleared or taken before those locals go.
 */
#include "plugins/media/picker/VNQMImageManager.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "plugins/media/picker/UIViewVNLayout.h"
#include "plugins/media/shared/ZPGalleryOption.h"
#include "platform/ui/UIView.h"

namespace {

TEST(VNQMImageManager, OneManagerKeepsTheOptionPictureAndCallbacks) {
  auto manager = VNQMImageManager::manager();
  EXPECT_EQ(manager, VNQMImageManager::manager());
  auto option = std::make_shared<ZPGalleryOption>();
  EXPECT_TRUE(option->resize);
  EXPECT_EQ(option->cropWidth, 0);
  EXPECT_FALSE(option->crop);
  manager->setOption(option);
  EXPECT_EQ(manager->option(), option);

  int failures = 0;
  // Counts just errors with code -1, so a changed code would leave the count at 0.
  manager->setCropFailCallback([&failures](NSError e) { failures += e.code == -1 ? 1 : 0; });
  // Set on one thread, called from another, as the editor does from a global queue.
  std::thread caller([manager] {
    if (auto fail = manager->cropFailCallback()) fail(NSError{"zeli.crop.error", -1, {}});
  });
  // The join comes before failures is read, because the counter is a plain int written by the
  // other thread.
  caller.join();
  manager->setCropFailCallback(nullptr);
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(manager->cropFailCallback());
  manager->setOption(nullptr);
}

TEST(VNQMImageManager, OfTwoRacingTakersOnlyOneFindsTheCropOutcome) {
  auto manager = VNQMImageManager::manager();
  // Repeated because one round may not make the two threads overlap.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> successes = 0, failures = 0, cancels = 0;
    manager->setCropSuccessCallback([&successes](std::shared_ptr<UIImage>) { ++successes; });
    manager->setCropFailCallback([&failures](NSError) { ++failures; });
    manager->setCropCancelCallback([&cancels](std::shared_ptr<UIViewController>) { ++cancels; });
    // Two finished renders report at once, one as a success and one as a failure.
    std::thread first([manager] {
      if (auto success = manager->takeCropOutcomeCallbacks().success) success(nullptr);
    });
    std::thread second([manager] {
      if (auto fail = manager->takeCropOutcomeCallbacks().fail) fail(NSError{"zeli.crop.error", -1, {}});
    });
    first.join();
    second.join();
    // The sum is checked because either thread may win; 2 would mean both found a callback, 0 that
    // neither did.
    ASSERT_EQ(successes + failures, 1) << "round " << round;
    EXPECT_FALSE(manager->cropSuccessCallback());
    EXPECT_FALSE(manager->cropFailCallback());
    ASSERT_TRUE(manager->cropCancelCallback()) << "the cancel stays";
    manager->cropCancelCallback()(nullptr);
    EXPECT_EQ(cancels, 1);
  }
  // The last round's callback still refers to a counter from inside the loop.
  manager->setCropCancelCallback(nullptr);
}

TEST(VNQMImageManager, TheLayoutCategoryReadsTheFrame) {
  UIView view(CGRectMake(5, 6, 70, 80));
  EXPECT_DOUBLE_EQ(vnqm_width(view), 70);
  EXPECT_DOUBLE_EQ(vnqm_height(view), 80);
}

}  // namespace
