#include "editor/photo/common/NSBundleHXMediaEditing.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSBundle.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"

namespace {

// A picture of `width` pixels, so the test can tell which file was read.
void writePicture(const std::string& path, int width) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  auto png = CGImage::withPixels(width, 1, std::vector<uint8_t>(size_t(width) * 4, 255))->pngData();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

class NSBundleHXMediaEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = NSBundle::mainBundle().bundlePath();
    NSBundle::mainBundle().setBundle(app_.path(), nlohmann::json::object());
    std::filesystem::create_directories(dir_.path() + "/Res.bundle");
    bundle_ = NSBundle::bundleWithPath(dir_.path() + "/Res.bundle");
  }
  void TearDown() override { NSBundle::mainBundle().setBundle(before_, nlohmann::json::object()); }
  std::string res(const std::string& file) const { return dir_.path() + "/Res.bundle/" + file; }
  int widthOf(const std::string& name, const std::string& directory = {}) {
    auto image = HXME_imageNamedInBundle(bundle_, name, directory);
    return image ? image->CGImage()->width() : 0;
  }

  TempDir dir_, app_;
  std::string before_;
  std::shared_ptr<NSBundle> bundle_;
};

TEST_F(NSBundleHXMediaEditingTest, ANameIsLookedUpAs2xThenPlainThenAsTheAppsImage) {
  writePicture(app_.file("tool.png"), 3);
  EXPECT_EQ(widthOf("tool"), 3) << "only the app has it";
  writePicture(res("tool.png"), 2);
  EXPECT_EQ(widthOf("tool"), 2) << "the plain bundle file comes before the app's";
  writePicture(res("tool@2x.png"), 4);
  EXPECT_EQ(widthOf("tool"), 4) << "the @2x file comes first";
  EXPECT_EQ(widthOf("tool.png"), 4);
  EXPECT_EQ(widthOf("missing"), 0);
  EXPECT_EQ(widthOf(""), 0);
}

TEST_F(NSBundleHXMediaEditingTest, AnExtensionKeepsItsTypeAndFoldersAreLookedIn) {
  writePicture(res("photo@2x.jpg"), 5);
  writePicture(res("photo.png"), 6);
  EXPECT_EQ(widthOf("photo.jpg"), 5);
  EXPECT_EQ(widthOf("photo"), 6);
  writePicture(res("brush/heart/1@2x.png"), 7);
  EXPECT_EQ(widthOf("heart/1@2x.png", "brush"), 7);
  EXPECT_EQ(widthOf("heart/1.png", "brush"), 7);
}

TEST_F(NSBundleHXMediaEditingTest, TheInstalledBundleHasItsFoldersAndImages) {
  ASSERT_NE(HX_mediaEditingBundle(), nullptr);
  ASSERT_TRUE(HXME_stickersPath());
  EXPECT_TRUE(std::filesystem::is_directory(*HXME_stickersPath()));
  auto cancel = HXME_imageNamed("EditImageCancelBtn.png");
  ASSERT_NE(cancel, nullptr);
  EXPECT_DOUBLE_EQ(cancel->scale(), 2);
  EXPECT_NE(HXME_brushImageNamed("EditImageStampBrushHeart.png"), nullptr);
  EXPECT_NE(HXME_audioTrackImageNamed("EditImageAddBtn.png"), nullptr);
  EXPECT_NE(HXME_stickersImageNamed("1"), nullptr);
  EXPECT_EQ(HXME_imageNamed("EditImageStampBrushHeart.png"), nullptr) << "brush images are in their folder";
}

TEST_F(NSBundleHXMediaEditingTest, TextsComeFromTheRuntimesLocalisationByKey) {
  VNLocalizable::load({{"user", {{"_HXME_cancelButtonTitle", "Cancel"}}}});
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_cancelButtonTitle"), "Cancel");
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_cancelButtonTitle", "ignored"), "Cancel");
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_oKButtonTitle"), "_HXME_oKButtonTitle");
  VNLocalizable::load(nlohmann::json::object());
}

}  // namespace
