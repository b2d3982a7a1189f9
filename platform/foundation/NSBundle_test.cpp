/*
 * Builds small folder trees in a temporary directory and checks how bundles find resources, choose
 * a localisation and look up texts. The localisation choice takes plain lists of names and touches
 * no folder, while the text lookups read real tables written by the test. Expected paths are put
 * together from the same root string that bundleWithPath was given, so the tests also pin the form
 * in which paths come back.
 */
#include "platform/foundation/NSBundle.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/testing/TempDir.h"

namespace {

TEST(NSBundleTest, BundlesByPathFindFilesAndFoldersInSubfolders) {
  TempDir dir;
  const auto root = dir.path() + "/Res.bundle";
  std::filesystem::create_directories(root + "/stickers");
  std::ofstream(root + "/stickers/a.png") << "x";
  EXPECT_EQ(NSBundle::bundleWithPath(dir.path() + "/missing"), nullptr);
  auto bundle = NSBundle::bundleWithPath(root);
  ASSERT_NE(bundle, nullptr);
  // With an empty type the name stands alone, without a trailing dot, and a folder counts as a
  // resource.
  EXPECT_EQ(bundle->pathForResource("stickers", ""), root + "/stickers");
  EXPECT_EQ(bundle->pathForResource("a", "png", "stickers"), root + "/stickers/a.png");
  // The file lies only in stickers, and a lookup without a directory must not search subfolders.
  EXPECT_EQ(bundle->pathForResource("a", "png"), std::nullopt);
  EXPECT_EQ(bundle->pathForResource("", "png", "stickers"), std::nullopt);
}

TEST(NSBundleTest, TheCodesBundleIsTheExecutablesFolder) {
  auto bundle = NSBundle::bundleForClass("AnyClass");
  ASSERT_NE(bundle, nullptr);
  // On Linux this link names the running executable, so the expected folder needs no knowledge of
  // where the test was built.
  EXPECT_EQ(bundle->bundlePath(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(NSBundleTest, ThePreferredLocalizationServesTheFirstLanguageAnyFolderServes) {
  const std::vector<std::string> folders{"en", "vi", "zh-Hans", "zh-Hant"};
  struct Case {
    std::vector<std::string> preferences;
    std::optional<std::string> chosen;
  };
  // "zh_CN" shows that an underscore separates like a dash: without a script the region CN picks
  // zh-Hans, while TW and HK pick zh-Hant.
  for (const auto& c : std::vector<Case>{
           {{"zh-Hans-CN"}, "zh-Hans"},
           {{"zh-Hant-TW"}, "zh-Hant"},
           {{"zh_CN"}, "zh-Hans"},
           {{"zh-TW"}, "zh-Hant"},
           {{"zh-HK"}, "zh-Hant"},
           {{"zh"}, "zh-Hans"},
           {{"vi-VN"}, "vi"},
           {{"en-GB"}, "en"},
           {{"ja-JP", "zh-Hans-CN"}, "zh-Hans"},  // the first language served wins
           {{"ja-JP"}, "en"},                     // none served: English
           {{}, "en"},
       })
    EXPECT_EQ(NSBundle::preferredLocalization(folders, c.preferences), c.chosen)
        << (c.preferences.empty() ? "(none)" : c.preferences.front());
  // There is no "en" here to fall back on, so the first available folder is taken.
  EXPECT_EQ(NSBundle::preferredLocalization({"de", "fr"}, {"ja"}), "de");
  EXPECT_EQ(NSBundle::preferredLocalization({}, {"en"}), std::nullopt);
}

TEST(NSBundleTest, LocalizedStringsComeFromTheFoldersTables) {
  TempDir dir;
  const auto root = dir.path() + "/Res.bundle";
  std::filesystem::create_directories(root + "/en.lproj");
  std::filesystem::create_directories(root + "/zh-Hans.lproj");
  std::filesystem::create_directories(root + "/vi.lproj");  // no table
  // Lacks the .lproj ending, so it must not be listed as a localisation.
  std::filesystem::create_directories(root + "/stickers");
  std::ofstream(root + "/en.lproj/strings.json") << R"({"Done": "Done", "n": 3})";
  std::ofstream(root + "/zh-Hans.lproj/strings.json") << R"({"Done": "完成"})";
  auto bundle = NSBundle::bundleWithPath(root);
  ASSERT_NE(bundle, nullptr);
  // Sorted, although zh-Hans was created before vi; vi counts even without a table.
  EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"en", "vi", "zh-Hans"}));
  EXPECT_EQ(bundle->localizedStringForKey("Done", "zh-Hans"), "完成");
  EXPECT_EQ(bundle->localizedStringForKey("Done", "en"), "Done");
  EXPECT_EQ(bundle->localizedStringForKey("Done", "vi"), std::nullopt);
  EXPECT_EQ(bundle->localizedStringForKey("n", "en"), std::nullopt);  // not a text
  EXPECT_EQ(bundle->localizedStringForKey("Missing", "en"), std::nullopt);
  // A localisation folder as a bundle of its own reads its own table.
  EXPECT_EQ(NSBundle::bundleWithPath(root + "/zh-Hans.lproj")->localizedStringForKey("Done"), "完成");
}

}  // namespace
