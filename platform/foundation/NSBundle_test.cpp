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
  EXPECT_EQ(bundle->pathForResource("stickers", ""), root + "/stickers");
  EXPECT_EQ(bundle->pathForResource("a", "png", "stickers"), root + "/stickers/a.png");
  EXPECT_EQ(bundle->pathForResource("a", "png"), std::nullopt);
  EXPECT_EQ(bundle->pathForResource("", "png", "stickers"), std::nullopt);
}

TEST(NSBundleTest, TheCodesBundleIsTheExecutablesFolder) {
  auto bundle = NSBundle::bundleForClass("AnyClass");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->bundlePath(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
