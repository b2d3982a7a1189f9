// The gallery's picker settings from the page's options, and the originals-only flag, which
// every pick sets anew.
#include "plugins/media/gallery/ZPGallery.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"

using json = nlohmann::json;

namespace {
class ZPGalleryTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    Device::current().reset();
    SimulatedPhotoLibrary::current().reset();
    SimulatedPhotoLibrary::current().setPermission(PhotoLibraryPermission::Authorized);
    UIApplication::sharedApplication()->TEST_reset();
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setRootViewController(std::make_shared<UIViewController>());
    window_->makeKeyAndVisible();
    registerZPGallery(ClassTable::shared());
    ASSERT_TRUE(startEngineWithFeatures({{"Gallery", "ZPGallery"}}));
    app()->openFrame("p1");
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    window_.reset();
    runUntilIdle();
    SimulatedPhotoLibrary::current().reset();
  }
  std::shared_ptr<ZPGallery> gallery() {
    return std::dynamic_pointer_cast<ZPGallery>(app()->pluginFor(app()->openFrame("p1"), "Gallery"));
  }
  // Picks with the options, answers the picker made, then cancels it.
  std::shared_ptr<VNQMImagePickerController> pickThenCancel(const json& options) {
    call("p1", "Gallery", "pick", json::array({"cb", options}));
    runUntilIdle();
    advance(1);
    auto picker = gallery()->pickerController();
    if (picker) gallery()->qm_imagePickerControllerDidCancel(*picker);
    runUntilIdle();
    advance(1);
    return picker;
  }
  std::shared_ptr<UIWindow> window_;
};

TEST_F(ZPGalleryTest, OptionsBecomeThePickersSettings) {
  struct Case {
    json options;
    bool video, image, multipleVideo, original, selectOriginal, originOnly;
    int64_t max;
  };
  const Case cases[] = {
      {json::object(), false, true, false, true, false, false, 1},
      {{{"filter", "VIDEO"}, {"multiple", true}, {"maximum", 3}}, true, false, true, false, false, false, 3},
      {{{"filter", "none"}, {"sizeType", {"original"}}}, true, true, true, true, true, true, 1},
      {{{"sizeType", {"compressed"}}, {"multiple", true}}, false, true, false, false, false, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    auto picker = pickThenCancel(c.options);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->allowPickingVideo(), c.video);
    EXPECT_EQ(picker->allowPickingImage(), c.image);
    EXPECT_EQ(picker->allowPickingMultipleVideo(), c.multipleVideo);
    EXPECT_EQ(picker->allowPickingOriginalPhoto(), c.original);
    EXPECT_EQ(picker->isSelectOriginalPhoto(), c.selectOriginal);
    EXPECT_EQ(picker->maxImagesCount(), c.max);
    EXPECT_TRUE(picker->showSelectedIndex());
    EXPECT_FALSE(picker->autoDismiss());
    // Set at every pick: an originals-only pick does not bind the next one.
    EXPECT_EQ(VNQMImageManager::manager()->originImageOnly(), c.originOnly);
    EXPECT_FALSE(gallery()->hasPendingOperation());
  }
  auto cancels = answersTo("cb");
  EXPECT_EQ(cancels.size(), std::size(cases));
}
}  // namespace
