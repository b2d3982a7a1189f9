/*
 * Checks how page paths and sandbox paths are turned into each other, which places a page may read
 * or write, and how output files get their names. The fixture lays out an app under a temporary
 * folder and makes that folder's sandbox the NSSandbox home, so expected values are put together
 * from www_, doc_ and sandbox_. Many tests walk a table of cases and print the failing input.
 * Tests about links, numbering and folder making work on real files, while the mapping tests
 * compare strings.
 */
#include "platform/core/bundle/JLPathUtil.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/bundle/JLPathContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

// An app laid out as the engine lays it out: www in the bundle, private documents in the
// sandbox's Library/apps/<id>/doc.
class JLPathUtilTest : public ::testing::Test {
 protected:
  // The home is a process-wide setting, so each test replaces the one set by the test before it.
  // Of the app's folders only doc is created; www_ is just a name until a test makes it.
  void SetUp() override {
    sandbox_ = dir_.file("sandbox");
    NSSandbox::setHome(sandbox_);
    QLRCoreAppInfo info;
    info.appID = "T";
    info.wwwPath = dir_.file("bundle/www");
    info.documentPath = sandbox_ + "/Library/apps/T/doc";
    fs::create_directories(info.documentPath);
    www_ = info.wwwPath;
    doc_ = info.documentPath;
    app_ = std::make_shared<JLPathContext>(info);
  }
  // Milliseconds as text, the part that a generated name carries between its prefix and its
  // suffix: "img_", then this, then ".png".
  std::string stamp() const { return std::to_string(Clock::millisecondsSince1970()); }
  // A failed ASSERT inside a helper ends the helper only, so the calling test records the failure
  // and goes on.
  void touch(const std::string& path) { ASSERT_TRUE(writeFileAtomically(path, std::string("x"))); }

  TempDir dir_;
  std::string sandbox_, www_, doc_;
  std::shared_ptr<JLPathContext> app_;
};

TEST_F(JLPathUtilTest, PagePathsMapToSandboxPaths) {
  struct Case {
    std::string path, base;
    std::optional<std::string> sys;
  };
  // A base may be a file URL or a plain path, and an empty one means the www folder. URLs lose
  // their query and fragment and are percent-decoded once: "a%20b%25.txt" becomes "a b%.txt". Dot
  // segments are folded after joining, so "../img/a.png" in www_/pages gives www_/img/a.png. An
  // empty path has no result.
  const Case cases[] = {
      {"_www/index.html", "", www_ + "/index.html"},
      {"_www", "", www_},
      {"_www/", "", www_},
      {"_doc/a/b.txt", "", doc_ + "/a/b.txt"},
      {"_doc/a/./../b.txt", "", doc_ + "/b.txt"},
      {"_documents/x.txt", "", sandbox_ + "/Documents/x.txt"},
      {"_downloads/x.zip", "", sandbox_ + "/Library/downloads/x.zip"},
      {"_docs/x", "", www_ + "/_docs/x"},  // not a prefix: relative to the www folder
      {"file://" + sandbox_ + "/Documents/a%20b%25.txt", "", sandbox_ + "/Documents/a b%.txt"},
      {"file://" + www_ + "/page.html?x=1#top", "", www_ + "/page.html"},
      {"file://localhost" + www_ + "/page.html", "", www_ + "/page.html"},
      {"/abs/./x/../y", "", "/abs/y"},
      {"img/a.png", "file://" + www_ + "/sub%20dir/", www_ + "/sub dir/img/a.png"},
      {"img/a.png", "", www_ + "/img/a.png"},
      {"../img/a.png", www_ + "/pages", www_ + "/img/a.png"},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JLPathUtil::h5Path2SysPath(c.path, c.base, *app_), c.sys) << c.path << " in " << c.base;
}

TEST_F(JLPathUtilTest, SandboxPathsMapBackToPagePaths) {
  struct Case {
    std::string sys;
    std::optional<std::string> page;
  };
  // Input is normalised before it is matched with a root: doc_/x/../../doc/c.txt climbs out of doc
  // and back in, and still becomes "_doc/c.txt". A root itself is written with a closing slash.
  // Paths under none of the roots come back unchanged; an empty one gives nothing.
  const Case cases[] = {
      {www_ + "/index.html", "_www/index.html"},
      {doc_, "_doc/"},
      {doc_ + "/a/b.txt", "_doc/a/b.txt"},
      {doc_ + "/x/../../doc/c.txt", "_doc/c.txt"},
      {sandbox_ + "/Documents/x", "_documents/x"},
      {sandbox_ + "/Library/downloads/x.zip", "_downloads/x.zip"},
      {"file://" + doc_ + "/a%20b.txt", "_doc/a b.txt"},
      {doc_ + "2/x.txt", doc_ + "2/x.txt"},  // a sibling whose name extends a root
      {"/etc/hosts", "/etc/hosts"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JLPathUtil::relativePath(c.sys, *app_), c.page) << c.sys;

  // For page paths that are already in normal form the two mappings undo each other, one path for
  // each prefix.
  for (const std::string page : {"_www/a/b.html", "_doc/x.txt", "_documents/d/e", "_downloads/f.bin"}) {
    auto sys = JLPathUtil::h5Path2SysPath(page, "", *app_);
    // Stops before the next line dereferences an empty optional.
    ASSERT_TRUE(sys.has_value()) << page;
    EXPECT_EQ(JLPathUtil::relativePath(*sys, *app_), page) << "round trip";
  }
}

TEST_F(JLPathUtilTest, WritesStayInsideTheWritableRoots) {
  struct Case {
    std::string path;
    bool allowed;
  };
  // The mapping itself lets a page path climb out of its root, and it is the write check that
  // refuses the result: "_doc/../../x" maps to Library/apps/x, outside each writable folder. Four
  // steps up from Library/apps/T/doc is the sandbox itself, and a file directly there is refused
  // too.
  const Case cases[] = {
      {doc_ + "/x.txt", true},
      {doc_, true},
      {sandbox_ + "/Documents/x", true},
      {sandbox_ + "/Library/downloads/x", true},
      {sandbox_ + "/tmp/x", true},
      {"file://" + doc_ + "/x", true},
      {doc_ + "/a/../../doc/x", true},  // out and back in
      {www_ + "/x", false},
      {sandbox_ + "/Library/x", false},
      {doc_ + "/../../../../x", false},
      {*JLPathUtil::h5Path2SysPath("_doc/../../x", "", *app_), false},
      {*JLPathUtil::h5Path2SysPath("_documents/../Library/x", "", *app_), false},
      {doc_ + "2/x", false},
      {sandbox_ + "/Documents2/x", false},
      {"/etc/passwd", false},
      {"relative/x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JLPathUtil::allowsWritePath(c.path, *app_), c.allowed) << c.path;
}

TEST_F(JLPathUtilTest, LinksAreResolvedBeforeTheRootTests) {
  const std::string outside = dir_.file("outside");
  fs::create_directories(outside + "/a");
  fs::create_directories(doc_ + "/sub");
  fs::create_directories(www_);
  fs::create_symlink(outside, doc_ + "/out");
  // Points one level below the outside folder, so that "up/.." tells the two readings apart:
  // following the link gives outside, while dropping the segment as text would give doc_.
  fs::create_symlink(outside + "/a", doc_ + "/up");
  fs::create_symlink(doc_ + "/sub", doc_ + "/inner");
  fs::create_symlink("sub", doc_ + "/relativeInner");
  // A relative link target counts from the folder that holds the link, hence the path from doc_:
  // five steps up, then "outside".
  fs::create_symlink(fs::path(outside).lexically_relative(doc_), doc_ + "/relativeOut");
  // A link can be made without its target, so this one leads to a place that does not exist.
  fs::create_symlink(outside + "/missing", doc_ + "/dangling");
  fs::create_symlink(doc_ + "/loop2", doc_ + "/loop1");
  fs::create_symlink(doc_ + "/loop1", doc_ + "/loop2");
  struct Case {
    std::string path;
    std::optional<std::string> real;
    bool readable, writable;
  };
  // A path is judged by where it really ends, even when its last part does not exist yet. In the
  // long "up" case the link leads to outside/a, two steps up reach the temporary folder, and the
  // rest walks down to doc_ again, so it is allowed. A loop has no real path and is refused for
  // both. The www folder is readable but not writable.
  const Case cases[] = {
      {doc_ + "/x", doc_ + "/x", true, true},
      {doc_ + "/inner/x", doc_ + "/sub/x", true, true},
      {doc_ + "/relativeInner/x", doc_ + "/sub/x", true, true},
      {doc_ + "/inner/../sub/x", doc_ + "/sub/x", true, true},
      {doc_ + "/out/x", outside + "/x", false, false},
      {doc_ + "/out", outside, false, false},
      {doc_ + "/relativeOut/x", outside + "/x", false, false},
      {doc_ + "/up/..", outside, false, false},  // ".." after a link climbs from its target
      {doc_ + "/up/../../" + fs::path(doc_).lexically_relative(dir_.path()).string(), doc_, true, true},
      {doc_ + "/dangling", outside + "/missing", false, false},
      {doc_ + "/new/./deeper/../x", doc_ + "/new/x", true, true},
      {doc_ + "/loop1/x", std::nullopt, false, false},
      {www_ + "/index.html", www_ + "/index.html", true, false},
      {"file://" + doc_ + "/inner/x", std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    // The file URL row has no expected real path; it is there for the two permission checks, which
    // take URLs as well as plain paths.
    if (c.path.rfind("file://", 0) != 0) {
      EXPECT_EQ(JLPathUtil::resolvingSymlinksInPath(c.path), c.real) << c.path;
    }
    EXPECT_EQ(JLPathUtil::allowsReadPath(c.path, *app_), c.readable) << c.path;
    EXPECT_EQ(JLPathUtil::allowsWritePath(c.path, *app_), c.writable) << c.path;
  }
  // A relative path counts from the process's current folder, and a missing segment followed by
  // ".." cancels out.
  EXPECT_EQ(JLPathUtil::resolvingSymlinksInPath("relative/../x"), fs::current_path().string() + "/x");
  EXPECT_EQ(JLPathUtil::resolvingSymlinksInPath(""), std::nullopt);
}

TEST_F(JLPathUtilTest, IsPathComparesWholeNames) {
  struct Case {
    const char* path;
    const char* root;
    bool inside;
  };
  // A closing slash on either side makes no difference, and dot segments are folded first:
  // /a/doc/../doc2 is /a/doc2, which only shares its first letters with /a/doc. An empty path or
  // an empty root never matches.
  const Case cases[] = {
      {"/a/doc", "/a/doc", true},   {"/a/doc/", "/a/doc", true},    {"/a/doc/x", "/a/doc/", true},
      {"/a/doc2", "/a/doc", false}, {"/a/doc/../doc2", "/a/doc", false}, {"/a", "/a/doc", false},
      {"/x", "/", true},            {"", "/a", false},             {"/a", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JLPathUtil::isPath(c.path, c.root), c.inside) << c.path << " in " << c.root;
}

TEST(JLPathUtilNamesTest, IsFileWhenTheLastComponentHasAnExtension) {
  // The name alone decides, since none of these files is made. A dot counts only inside the last
  // component, with something on both sides of it: "a.b/c", ".hidden" and "a." are no files.
  const std::pair<const char*, bool> cases[] = {
      {"_doc/a.jpg", true},  {"/tmp/x/clip.mp4", true}, {"file:///a/b.png", true}, {"a.b/c", false},
      {"_doc/", false},      {"_doc/pics", false},      {"_doc/.hidden", false},   {"_doc/a.", false},
      {"", false},
  };
  for (auto [path, file] : cases) EXPECT_EQ(JLPathUtil::isFile(path), file) << path;
}

TEST_F(JLPathUtilTest, OutputFilesAreNamedInFoldersOrTakenAsGiven) {
  // Without a closing slash, "_doc/existing" is taken as a folder only because it is one on disk;
  // "_doc/new.txt" does not exist and is taken as the file itself.
  fs::create_directories(doc_ + "/existing");
  struct Case {
    const char* label;
    std::string path, suggested, prefix, suffix;
    std::string expected;
  };
  // A suggested name replaces prefix, time and suffix altogether, and an empty suffix also drops
  // the dot. A plain relative path counts from the private documents here, not from www as it does
  // in h5Path2SysPath.
  const Case cases[] = {
      {"nothing: the private documents", "", "", "img_", "png", doc_ + "/img_" + stamp() + ".png"},
      {"a folder by its slash", "_doc/out/", "", "img_", "png", doc_ + "/out/img_" + stamp() + ".png"},
      {"an existing folder", "_doc/existing", "", "v", "mp4", doc_ + "/existing/v" + stamp() + ".mp4"},
      {"no suffix", "", "", "log", "", doc_ + "/log" + stamp()},
      {"a suggested name", "_doc/out/", "given.bin", "p", "s", doc_ + "/out/given.bin"},
      {"a file", "_doc/new.txt", "", "p", "s", doc_ + "/new.txt"},
      {"relative to the documents", "rel/x.txt", "", "p", "s", doc_ + "/rel/x.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JLPathUtil::absolutePath(c.path, c.suggested, c.prefix, c.suffix, false, *app_), c.expected) << c.label;
    // Looked at after the call, because absolutePath makes the parent folder: nothing else in this
    // test creates out or rel.
    EXPECT_TRUE(fs::is_directory(fs::path(c.expected).parent_path())) << c.label << ": folder made";
  }
}

// The number goes before the extension and is the first free one: with a.txt present the answer is
// a(1).txt, and once that exists too, a(2).txt. Passing true returns the taken name as it is, and
// the overload without the flag numbers as false does. Suggested and generated names follow the
// same rule.
TEST_F(JLPathUtilTest, AnExistingFileIsNumberedUnlessTheSameNameIsAllowed) {
  touch(doc_ + "/a.txt");
  EXPECT_EQ(JLPathUtil::absolutePath("_doc/a.txt", "p", "s", *app_), doc_ + "/a(1).txt");
  touch(doc_ + "/a(1).txt");
  EXPECT_EQ(JLPathUtil::absolutePath("_doc/a.txt", "p", "s", false, *app_), doc_ + "/a(2).txt");
  EXPECT_EQ(JLPathUtil::absolutePath("_doc/a.txt", "p", "s", true, *app_), doc_ + "/a.txt");

  touch(doc_ + "/given.bin");
  EXPECT_EQ(JLPathUtil::absolutePath("_doc/", "given.bin", "p", "s", false, *app_), doc_ + "/given(1).bin");
  EXPECT_EQ(JLPathUtil::absolutePath("_doc/", "given.bin", "p", "s", true, *app_), doc_ + "/given.bin");

  touch(doc_ + "/img_" + stamp() + ".png");
  EXPECT_EQ(JLPathUtil::absolutePath("", "img_", "png", *app_), doc_ + "/img_" + stamp() + "(1).png");
}

TEST(JLPathUtilUrlTest, FolderUrlsAndScaledPictures) {
  // The query is cut off before the last slash is looked for; otherwise the slash in "?x=/y" would
  // be taken as the end of the folder.
  EXPECT_EQ(JLPathUtil::getUpOneLevelUrl("file:///w/a/b.html?x=/y#z"), "file:///w/a/");
  EXPECT_EQ(JLPathUtil::getUpOneLevelUrl("file:///w/a/"), "file:///w/a/");
  EXPECT_EQ(JLPathUtil::getRetainPath("a/b.png", 2), "a/b@2x.png");
  // Scale 1 adds no mark to the name.
  EXPECT_EQ(JLPathUtil::getRetainPath("a/b.png", 1), "a/b.png");
  EXPECT_EQ(JLPathUtil::getRetainPath("b.png", 3), "b@3x.png");
}

}  // namespace

namespace {
TEST_F(JLPathUtilTest, OutputNamesMakeNoFoldersWherePagesMayNotWrite) {
  // A second temporary folder, apart from the one that holds the sandbox, so it lies outside each
  // writable root.
  TempDir outside;
  const std::string folder = outside.path() + "/made/here/";
  const std::string named = JLPathUtil::absolutePath(folder, "p_", "txt", *app_);
  // Only the start is compared, since the time in the name is not known here. The path is still
  // returned although its folder is not made.
  EXPECT_EQ(named.rfind(outside.path() + "/made/here/p_", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(outside.path() + "/made"));
  JLPathUtil::absolutePath(outside.path() + "/made/file.txt", "p_", "txt", true, *app_);
  EXPECT_FALSE(std::filesystem::exists(outside.path() + "/made"));
  // The counterpart inside a writable root, where the missing folders are made.
  JLPathUtil::absolutePath("_doc/sub/dir/", "p_", "txt", *app_);
  EXPECT_TRUE(std::filesystem::is_directory(doc_ + "/sub/dir"));
}
}  // namespace
