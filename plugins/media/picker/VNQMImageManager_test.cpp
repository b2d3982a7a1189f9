#include "plugins/media/picker/VNQMImageManager.h"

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
  manager->setCropFailCallback([&failures](NSError e) { failures += e.code == -1 ? 1 : 0; });
  // Set on one thread, called from another, as the editor does from a global queue.
  std::thread caller([manager] {
    if (auto fail = manager->cropFailCallback()) fail(NSError{"zeli.crop.error", -1, {}});
  });
  caller.join();
  manager->setCropFailCallback(nullptr);
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(manager->cropFailCallback());
  manager->setOption(nullptr);
}

TEST(VNQMImageManager, TheLayoutCategoryReadsTheFrame) {
  UIView view(CGRectMake(5, 6, 70, 80));
  EXPECT_DOUBLE_EQ(vnqm_width(view), 70);
  EXPECT_DOUBLE_EQ(vnqm_height(view), 80);
}

}  // namespace
