/*
 * Tests how the editors' pictures and texts are found. The fixture points the process-wide main
 * bundle at an empty temporary folder and opens a throwaway Res.bundle, so a test decides which
 * files exist and learns from a picture's pixel width which one was chosen. Other tests go through
 * the installed bundle, and the last two compare its string tables with each other and with the
 * keys used in the editors' sources. The main bundle, the app's text table and the device profile
 * are shared by the whole process, so whatever changes one of them must reset it afterwards.
 */
#include "editor/photo/common/NSBundleHXMediaEditing.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/views/HXGridView.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSBundle.h"
#include "platform/testing/SourceKeys.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"

namespace {

// A picture of `width` pixels, so the test can tell which file was read.
void writePicture(const std::string& path, int width) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The bytes are PNG data whatever extension the path has, so the .jpg files of these tests hold
  // PNG too; only the width differs between pictures.
  auto png = CGImage::withPixels(width, 1, std::vector<uint8_t>(size_t(width) * 4, 255))->pngData();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

class NSBundleHXMediaEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path must be read before setBundle replaces it, or TearDown would have nothing to go
    // back to.
    before_ = NSBundle::mainBundle().bundlePath();
    NSBundle::mainBundle().setBundle(app_.path(), nlohmann::json::object());
    std::filesystem::create_directories(dir_.path() + "/Res.bundle");
    bundle_ = NSBundle::bundleWithPath(dir_.path() + "/Res.bundle");
  }
  void TearDown() override { NSBundle::mainBundle().setBundle(before_, nlohmann::json::object()); }
  std::string res(const std::string& file) const { return dir_.path() + "/Res.bundle/" + file; }
  // Gives 0 when no image is found, which cannot be mistaken for a picture because the ones
  // written here are at least 2 pixels wide.
  int widthOf(const std::string& name, const std::string& directory = {}) {
    auto image = HXME_imageNamedInBundle(bundle_, name, directory);
    return image ? image->CGImage()->width() : 0;
  }

  // dir_ holds Res.bundle and app_ plays the app's own folder, so a picture can be put in one and
  // not the other.
  TempDir dir_, app_;
  std::string before_;
  std::shared_ptr<NSBundle> bundle_;
};

// The files are added from the last choice to the first (widths 3, 2, 4), so each new one has to
// win over those already present. It also shows that an earlier answer for the same name is not
// kept once a better file appears.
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
  // A name that already carries @2x finds the same file as the name without it, and a folder
  // inside the name is joined to the directory argument.
  EXPECT_EQ(widthOf("heart/1@2x.png", "brush"), 7);
  EXPECT_EQ(widthOf("heart/1.png", "brush"), 7);
}

// The fixture has swapped the main bundle by now, so this also shows that the installed bundle is
// found without it.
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
  // Only one key is given to the app's table, so the next key looked up has to come from the
  // bundle.
  VNLocalizable::load({{"user", {{"_HXME_cancelButtonTitle", "Abort"}}}});
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_cancelButtonTitle"), "Abort") << "the app's table comes first";
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_cancelButtonTitle", "ignored"), "Abort");
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_oKButtonTitle"), "Done") << "then the bundle's";
  // An unknown key comes back as its own text, so a missing translation shows on screen as the
  // key.
  EXPECT_EQ(HXME_localizedStringForKey("_HXME_noSuchKey"), "_HXME_noSuchKey");
  // The table outlives the test; left loaded, it would answer "Abort" in later ones.
  VNLocalizable::load(nlohmann::json::object());
}

// Only the Simplified Chinese codes get the Chinese text. Traditional Chinese (zh-Hant-TW) and
// Japanese fall back to English.
TEST_F(NSBundleHXMediaEditingTest, TheBundlesTextsFollowThePhonesLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh-Hans-CN", "完成"}, {"zh-CN", "完成"}, {"en-US", "Done"}, {"ja-JP", "Done"}, {"zh-Hant-TW", "Done"}};
  for (const auto& [language, text] : cases) {
    auto profile = DeviceProfile::phone();
    profile.preferredLanguages = {language};
    Device::current().setProfile(profile);
    EXPECT_EQ(HXME_localizedStringForKey("_HXME_oKButtonTitle"), text) << language;
  }
  Device::current().reset();
}

// Every key the editors look up: the literal ones in their sources, the filter titles and the
// crop ratios' names (their own keys).
std::set<std::string> editorKeys() {
  auto keys = literalKeysPassedTo("HXME_localizedStringForKey", {"editor"});
  // The bound is inclusive, 14 filter types in all; a type added after 13 is not checked until the
  // bound is raised.
  for (HXFilterEffectType type = 0; type <= 13; ++type) keys.insert("_HXME_filter_" + HXFilterNameForEffectType(type));
  auto grid = HXGridView::initWithFrame(CGRectMake(0, 0, 300, 300));
  // The descriptions are read in both directions, and the set drops those that occur twice.
  for (bool horizontal : {false, true}) {
    grid->setAspectRatioHorizontally(horizontal);
    for (const auto& desc : grid->aspectRatioDescs()) keys.insert(desc);
  }
  return keys;
}

// Reads the file itself because the comparison needs the whole table, whereas the bundle's lookup
// answers for one key at a time.
nlohmann::json table(const std::string& localization) {
  std::ifstream in(*HX_mediaEditingBundle()->pathForResource(localization, "lproj") + "/strings.json");
  return nlohmann::json::parse(in);
}

TEST(HXMEStringsTablesTest, EveryKeyTheEditorsShowHasAnEnglishAndAChineseText) {
  ASSERT_NE(HX_mediaEditingBundle(), nullptr);
  const auto keys = editorKeys();
  // Without this floor, a scan that found no sources would leave the loops below almost nothing to
  // check and the test would still pass.
  ASSERT_GT(keys.size(), 30u) << "the sources were read";
  EXPECT_TRUE(keys.count("_HXME_sticker_remove_selected")) << "a choice's keys count too";
  for (const auto* localization : {"en", "zh-Hans"})
    for (const auto& key : keys)
      EXPECT_TRUE(HX_mediaEditingBundle()->localizedStringForKey(key, localization)) << localization << ": " << key;
}

// Each English key must be in the Chinese table and the sizes must match, which together make the
// key sets equal. The placeholders must agree because the same arguments are formatted into either
// text.
TEST(HXMEStringsTablesTest, TheTablesHaveTheSameKeysAndPlaceholders) {
  const auto en = table("en"), zh = table("zh-Hans");
  for (const auto& [key, text] : en.items()) {
    ASSERT_TRUE(zh.contains(key)) << key;
    EXPECT_EQ(formatPlaceholders(text), formatPlaceholders(zh[key])) << key;
  }
  EXPECT_EQ(en.size(), zh.size());
}

}  // namespace
