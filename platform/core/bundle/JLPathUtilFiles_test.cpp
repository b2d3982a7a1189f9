/*
 * Exercises output names, MIME types, page-path conversion and unique names with a temporary
 * folder as the sandbox home. The fixture places the app's www and document folders under that
 * home too, so the files written stay inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/bundle/JLPathContext.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"

namespace {
class JLPathUtilFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before a runtime folder is asked for, since the downloads and temporary paths derive
    // from the sandbox.
    NSSandbox::setHome(sandbox_.path());
    QLRCoreAppInfo info;
    info.appID = "app";
    info.wwwPath = sandbox_.file("www");
    info.documentPath = sandbox_.file("Library/apps/app/doc");
    app_ = std::make_shared<JLPathContext>(info);
  }
  std::string downloads() const { return JLPathUtil::runtimeDownloadPath(); }
  TempDir sandbox_;
  std::shared_ptr<JLPathContext> app_;
};
}  // namespace

TEST_F(JLPathUtilFilesTest, SuggestedFolderNamesAndCounters) {
  const std::string folder = downloads() + "/", none, name = "a.txt", prefix = "p", suffix = "bin";
  EXPECT_EQ(JLPathUtil::absolutePath(none, folder, name, prefix, suffix, *app_), downloads() + "/a.txt");
  // The same call is made before and after this file exists, so only the clash can explain the
  // counter.
  ASSERT_TRUE(writeFileAtomically(downloads() + "/a.txt", "x"));
  EXPECT_EQ(JLPathUtil::absolutePath(none, folder, name, prefix, suffix, *app_), downloads() + "/a(1).txt");
  const std::string given = "b.txt";
  // A bare given name replaces the suggested one but stays in the suggested folder; the page path
  // below leaves that folder.
  EXPECT_EQ(JLPathUtil::absolutePath(given, folder, name, prefix, suffix, *app_), downloads() + "/b.txt");
  const std::string page = "_doc/c.txt";
  EXPECT_EQ(JLPathUtil::absolutePath(page, folder, name, prefix, suffix, *app_), app_->appInfo().documentPath + "/c.txt");
  auto generated = JLPathUtil::absolutePath(none, folder, none, prefix, suffix, *app_);
  // The stamp depends on the clock, so just the beginning and the ending are compared.
  EXPECT_EQ(generated.rfind(downloads() + "/p", 0), 0u) << generated;
  EXPECT_EQ(generated.substr(generated.size() - 4), ".bin");
}

TEST_F(JLPathUtilFilesTest, MimeTypesAndPageConversion) {
  // The upper-case extension shows that letter case does not matter.
  EXPECT_EQ(JLPathUtil::getMimeTypeFromPath("/x/y.PNG").value_or(""), "image/png");
  EXPECT_FALSE(JLPathUtil::getMimeTypeFromPath("/x/y"));
  EXPECT_EQ(JLPathUtil::sysPath2H5path(downloads() + "/f.txt", *app_).value_or(""), "_downloads/f.txt");
}

TEST_F(JLPathUtilFilesTest, UniquePathsAreFreshAndMakeNothing) {
  const std::string tmp = JLPathUtil::runtimeTmpPath();
  // One folder is given with its final "/" and one without; both must work.
  const std::string a = JLPathUtil::uniquePathInPath(tmp + "/"), b = JLPathUtil::uniquePathInPath(tmp);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(tmp + "/", 0), 0u) << a;
  // The search starts after the separator, so finding no other "/" proves the new name lies
  // directly in the folder.
  EXPECT_EQ(a.find('/', tmp.size() + 1), std::string::npos) << a;
  EXPECT_FALSE(std::filesystem::exists(a));
}
