/*
 * Checks the picker's small helpers: size and duration texts, thumbnail geometry, the choice of
 * language folder, the lookup of texts and images, and a few device measures. Much of the state
 * lives in shared objects (image manager, picker config, current device, main bundle), so a test
 * sets that state first, then asks the helpers, and puts a changed profile, language or bundle
 * back for the tests after it. The translation tests go past the normal lookup to the sources and
 * the string tables, because its fallbacks would hide a missing text.
 */
#include <filesystem>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSBundle.h"
#include "platform/testing/SourceKeys.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/NSStringQmExtension.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"

namespace {

TEST(VNQMPickerTexts, SizesAndDurations) {
  // The unit changes to M at a tenth of 1048576 bytes, not at a whole one: 104857 is just under
  // 104857.6 and gives 102K, 104858 is just over it and gives 0.1M.
  const std::pair<int64_t, const char*> sizes[] = {
      {0, "0B"}, {1023, "1023B"}, {1024, "1K"}, {104857, "102K"}, {104858, "0.1M"}, {1048576, "1.0M"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(VNQMImageManager::getBytesFromDataLength(bytes), text) << bytes;
  // Minutes are not carried into hours: 3725 s is 62 * 60 + 5, hence 62:05.
  const std::pair<int64_t, const char*> durations[] = {{0, "0:00"},  {9, "0:09"},  {10, "0:10"},
                                                       {59, "0:59"}, {60, "1:00"}, {3725, "62:05"}};
  for (const auto& [seconds, text] : durations)
    EXPECT_EQ(VNQMImageManager::getNewTimeFromDurationSecond(seconds), text) << seconds;
  EXPECT_TRUE(qm_containsString("zh-Hans-CN", "Hans"));
  EXPECT_FALSE(qm_containsString("en", "vi"));
}

TEST(VNQMPickerScreenValues, ThumbnailSizeFollowsTheScreenAndPhotoWidth) {
  auto manager = VNQMImageManager::manager();
  struct Case {
    double screen;
    int64_t columns;
    double side, scale;
  } cases[] = {{375, 4, 173.5, 2.0}, {768, 4, 277.5, 1.5}, {320, 3, (320.0 - 12) / 3 * 2 - 8, 2.0}};
  for (const auto& c : cases) {
    auto profile = DeviceProfile::phone();
    profile.screenWidth = c.screen;
    Device::current().setProfile(profile);
    // Comes after the profile, since setting the column number is what takes the reference width
    // from the current screen again.
    manager->setColumnNumber(c.columns);
    EXPECT_DOUBLE_EQ(VNQMImageManager::thumbnailSize().width, c.side) << c.screen;
    EXPECT_DOUBLE_EQ(VNQMImageManager::thumbnailSize().height, c.side) << c.screen;
    EXPECT_DOUBLE_EQ(VNQMImageManager::pixelScale(), c.scale) << c.screen;
    EXPECT_DOUBLE_EQ(VNQMImageManager::referenceWidth(), c.screen);
  }
  manager->setPhotoWidth(828);  // the picker's set-up: W is half the photo width until the next column number
  EXPECT_DOUBLE_EQ(VNQMImageManager::referenceWidth(), 414);
  EXPECT_DOUBLE_EQ(manager->photoWidth(), 828);
  Device::current().reset();
}

TEST(VNQMPickerConfig, LanguageFoldersByContainment) {
  // The folder is found by looking for its name anywhere in the language, so "nvi" gives vi; a
  // language that matches nothing, the empty one included, gives en.
  const std::pair<const char*, const char*> cases[] = {
      {"zh-Hans-CN", "zh-Hans"}, {"zh-Hant-TW", "zh-Hant"}, {"vi-VN", "vi"}, {"fr-FR", "en"}, {"nvi", "vi"}, {"", "en"}};
  for (const auto& [language, folder] : cases) EXPECT_EQ(VNQMImagePickerConfig::languageFolderFor(language), folder);
  auto& config = VNQMImagePickerConfig::sharedInstance();
  // The limit sits in the shared config, so a test that changes it has to set it to 200 again.
  EXPECT_EQ(config.gifPreviewMaxImagesCount(), 200);
  config.setPreferredLanguage("zh-Hant-TW");
  ASSERT_TRUE(config.languageBundle());
  EXPECT_EQ(std::filesystem::path(config.languageBundle()->bundlePath()).filename(), "zh-Hant.lproj");
  auto profile = DeviceProfile::phone();
  // With no language set, the first entry of the device's list decides: vi-VN gives vi.lproj
  // although en-US follows.
  profile.preferredLanguages = {"vi-VN", "en-US"};
  Device::current().setProfile(profile);
  config.setPreferredLanguage(std::nullopt);
  EXPECT_FALSE(config.preferredLanguage());  // nil stays nil, though a folder was chosen
  ASSERT_TRUE(config.languageBundle());
  EXPECT_EQ(std::filesystem::path(config.languageBundle()->bundlePath()).filename(), "vi.lproj");
  Device::current().reset();
  // Repeated after the device reset, so that the shared config does not go on with the Vietnamese
  // folder.
  config.setPreferredLanguage(std::nullopt);
}

TEST(VNQMPickerBundle, TextsComeFromTheAppThenThePickersLanguageFolderThenEnglish) {
  auto& config = VNQMImagePickerConfig::sharedInstance();
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"zh-Hans-CN", "Done", "完成"}, {"en-US", "Done", "Done"},
      {"vi-VN", "Done", "Done"},  // a folder without a table: English
      {"zh-Hans", "Setting", "设置"}, {"en", "Setting", "Settings"}, {"zh-Hans", "no such key", "no such key"}};
  for (const auto& [language, key, text] : cases) {
    config.setPreferredLanguage(language);
    EXPECT_EQ(vnqm_localizedStringForKey(key), text) << language << ": " << key;
  }
  // The language is still zh-Hans from the last case, so without the app's table the answer would
  // be the Chinese text.
  VNLocalizable::load({{"user", {{"Done", "Fertig"}}}});
  EXPECT_EQ(vnqm_localizedStringForKey("Done"), "Fertig") << "the app's own table comes first";
  // An empty table takes the app's text away again; otherwise "Fertig" would win in later lookups
  // of "Done" too.
  VNLocalizable::load(nlohmann::json::object());
  config.setPreferredLanguage(std::nullopt);
}

// Reads one localization's table straight from its folder, with no fallback to English in between.
// The folder must exist in the picker bundle; if the file can't be read, parse throws and the test
// fails instead of comparing empty tables.
nlohmann::json pickerTable(const std::string& localization) {
  std::ifstream in(*vnqm_imagePickerBundle()->pathForResource(localization, "lproj") + "/strings.json");
  return nlohmann::json::parse(in);
}

TEST(VNQMPickerBundle, EveryKeyThePickerAndTheGalleryShowHasAnEnglishAndAChineseText) {
  ASSERT_TRUE(vnqm_imagePickerBundle());
  const auto keys = literalKeysPassedTo("vnqm_localizedStringForKey", {"plugins/media/picker", "plugins/media/gallery"});
  // Without this a search that found no sources would leave the loops below nothing to check, and
  // the test would pass.
  ASSERT_GT(keys.size(), 20u) << "the sources were read";
  EXPECT_TRUE(keys.count("Allow %@ to access your album in \"Settings -> Privacy -> Photos\"")) << "escapes are read";
  // Asks the bundle for one localization at a time, because vnqm_localizedStringForKey answers an
  // unknown key with the key itself and so would hide a gap.
  for (const auto* localization : {"en", "zh-Hans"})
    for (const auto& key : keys)
      EXPECT_TRUE(vnqm_imagePickerBundle()->localizedStringForKey(key, localization)) << localization << ": " << key;
}

TEST(VNQMPickerBundle, TheTablesHaveTheSameKeysAndPlaceholders) {
  const auto en = pickerTable("en"), zh = pickerTable("zh-Hans");
  for (const auto& [key, text] : en.items()) {
    ASSERT_TRUE(zh.contains(key)) << key;
    EXPECT_EQ(formatPlaceholders(text), formatPlaceholders(zh[key])) << key;
    // The keys are English wordings with their own placeholders, so a text must take the same
    // arguments as its key.
    EXPECT_EQ(formatPlaceholders(text), formatPlaceholders(key)) << key;
  }
  // The loop only shows that the English keys are in the Chinese table; equal sizes then rule out
  // extra Chinese ones.
  EXPECT_EQ(en.size(), zh.size());
}

TEST(VNQMPickerBundle, ImagesComeFromThePickerBundleThenTheApp) {
  ASSERT_TRUE(vnqm_imagePickerBundle());
  auto arrow = imageNamedFromMyBundle("photo_arrow_down");
  ASSERT_TRUE(arrow);
  EXPECT_DOUBLE_EQ(arrow->scale(), 2);
  EXPECT_FALSE(imageNamedFromMyBundle("no_such_image"));
  TempDir app;
  ASSERT_TRUE(VNTestMedia::writePicture(app.file("app_only@2x.png"), 8, 8, "png"));
  // The main bundle is shared by the whole process, so its path and info are kept here and set
  // again below.
  const auto oldPath = NSBundle::mainBundle().bundlePath();
  const auto oldInfo = NSBundle::mainBundle().infoDictionary();
  NSBundle::mainBundle().setBundle(app.path(), {{"CFBundleDisplayName", "Picker Test"}});
  EXPECT_TRUE(imageNamedFromMyBundle("app_only"));
  EXPECT_EQ(VNQMCommonTools::qm_getInfoDictionary()["CFBundleDisplayName"], "Picker Test");
  NSBundle::mainBundle().setBundle(app.path(), nlohmann::json::object());
  EXPECT_TRUE(VNQMCommonTools::qm_getInfoDictionary().empty());
  NSBundle::mainBundle().setBundle(oldPath, oldInfo);
  EXPECT_EQ(vnqm_localizedStringForKey("no text for this key"), "no text for this key");
}

TEST(VNQMPickerDevice, StatusBarHeightByNotchOnly) {
  auto profile = DeviceProfile::phone();
  profile.deviceType = 20;
  Device::current().setProfile(profile);
  EXPECT_TRUE(VNQMCommonTools::qm_isIPhoneX());
  EXPECT_EQ(VNQMCommonTools::qm_statusBarHeight(), 44);
  // Only the device type differs between the two halves: 20 counts as having the notch and gives
  // 44, 10 gives 20.
  profile.deviceType = 10;
  Device::current().setProfile(profile);
  EXPECT_EQ(VNQMCommonTools::qm_statusBarHeight(), 20);
  // The measured width is held to the box: "Preview" needs more than 40 points, as the 500-point
  // box shows, but gets 20 here.
  EXPECT_EQ(qm_calculateSizeWithAttributes("Preview", UIFont::systemFontOfSize(16), CGSizeMake(20, 100)).width, 20);
  EXPECT_GT(qm_calculateSizeWithAttributes("Preview", UIFont::systemFontOfSize(16), CGSizeMake(500, 100)).width, 40);
  Device::current().reset();
}

}  // namespace
