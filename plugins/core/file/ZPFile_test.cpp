/*
 * Pins down the file plugin's rules for paths, permissions and file operations, mostly by the
 * numeric error code each refused call answers with. A test builds a small tree in the sandbox,
 * sends actions with JSON arguments and checks both the answer and the disk. Four roots recur: the
 * read-only www folder, the private and public documents, and the downloads; the data folder lies
 * outside them and is refused. Within a test the order matters, since later steps work on what
 * earlier calls left behind.
 */
#include "plugins/core/file/ZPFile.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "plugins/core/file/FileTestSupport.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
class ZPFileTest : public FileFixture {};
}  // namespace

TEST_F(ZPFileTest, EveryCodeHasItsText) {
  // The position in this table is the error code, so "error 4" in the other tests means "Not
  // allowed to read".
  const char* texts[] = {"Unknown Error",        "File not found",      "Not authorized",   "Cancel",
                         "Not allowed to read",  "Coding error",        "No modification allowed",
                         "Invalid state",        "Grammatical errors",  "Invalid edit",     "Execution error",
                         "Type does not match",  "Path exists",         "Directory is not empty"};
  for (int code = 0; code <= 13; ++code) EXPECT_EQ(plugin()->getErrorMeassge(code), texts[code]) << code;
  // Codes outside the table fall back to the text of code 0.
  EXPECT_EQ(plugin()->getErrorMeassge(99), "Unknown Error");
  auto answer = call("requestFileSystem", json::array({7}));
  EXPECT_EQ(answer.message, json({{"code", 8}, {"message", "Grammatical errors"}}));
}

TEST_F(ZPFileTest, RequestFileSystemByType) {
  auto answer = call("requestFileSystem", json::array({3}));
  ASSERT_EQ(answer.status, 1) << answer.text();
  EXPECT_EQ(answer.message["name"], "PUBLIC_DOCUMENTS");
  // Folders are reported with a trailing slash and files without one, a convention that later
  // tests rely on too.
  EXPECT_EQ(answer.message["root"]["fullPath"], documents() + "/");
  EXPECT_EQ(answer.message["root"]["isDirectory"], true);
  EXPECT_EQ(answer.message["root"]["isFile"], false);
  EXPECT_EQ(answer.message["root"]["remoteURL"], "_documents/");
  // Text that is not a number falls back to type 1, whereas the numbers 0 and 7 are refused with
  // error 8.
  EXPECT_EQ(call("requestFileSystem", json::array({"x"})).message["name"], "PRIVATE_WWW");
  EXPECT_EQ(call("requestFileSystem", json::array({true})).message["name"], "PRIVATE_WWW");  // true reads as 1
  EXPECT_EQ(call("requestFileSystem", json::array({7})).text(), "error 8");
  EXPECT_EQ(call("requestFileSystem", json::array({0})).text(), "error 8");
  EXPECT_EQ(callWithArgs("requestFileSystem", nullptr).text(), "(no answer)");  // no arguments, no answer
}

TEST_F(ZPFileTest, PermissionsStopAtRootBoundaries) {
  auto file = plugin();
  struct Case {
    std::string path;
    bool read, write;
  } cases[] = {
      {doc(), true, false},
      {doc() + "/a.txt", true, true},
      {doc() + "2/a.txt", false, false},  // a sibling whose name extends the root
      {doc() + "/../data/storage.sqlite", false, false},
      {www() + "/index.html", true, false},
      {documents() + "/x", true, true},
      {documents() + "2/x", false, false},
      {downloads(), true, false},
      {downloads() + "/x/y", true, true},
      {dataFolder() + "/localStorage.sqlite", false, false},
      {"/etc/passwd", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file->allowRead(c.path), c.read) << c.path;
    EXPECT_EQ(file->allowWrite(c.path), c.write) << c.path;
  }
  // Type 0 means that the path belongs to no root. A plain prefix comparison would wrongly give 2
  // here, because the sibling's name starts with the root's name.
  EXPECT_EQ(file->getFSTypeWithAPath(doc() + "2/a.txt"), 0);
  EXPECT_EQ(file->getFSTypeWithAPath(doc() + "/a.txt"), 2);
  EXPECT_EQ(ZPFile::getFSTypeWithRPath("_downloads/a"), 4);
  EXPECT_EQ(ZPFile::getFSTypeName(9), "Unkown File System");
}

TEST_F(ZPFileTest, ResolveLocalFileSystemURL) {
  writeFile(doc() + "/a b.txt", "x");
  fs::create_directories(doc() + "2");
  // The file exists, so the refusal below must come from the root check and not from a missing
  // file.
  writeFile(doc() + "2/secret.txt", "x");
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"", "error 5"},
      {"file:///etc/passwd", "error 4"},
      {"file://" + doc() + "2/secret.txt", "error 4"},  // sibling of the private documents
      {"file://" + doc() + "/none.txt", "error 1"},
      {"http://x", "error 5"},
  };
  for (const auto& c : cases) {
    auto answer = call("resolveLocalFileSystemURL", json::array({c.text}));
    EXPECT_EQ(answer.text(), c.expected) << c.text;
    // A failing call must answer exactly once, or the page's callback would fire twice or not at
    // all.
    EXPECT_EQ(answer.count, 1) << c.text;
  }
  auto entry = call("resolveLocalFileSystemURL", json::array({"_doc/a b.txt"})).message;
  EXPECT_EQ(entry["fullPath"], doc() + "/a b.txt");
  EXPECT_EQ(entry["type"], 2);
  EXPECT_EQ(entry["fsName"], "PRIVATE_DOCUMENTS");
  EXPECT_EQ(entry["fsRoot"]["fullPath"], doc() + "/");
  EXPECT_EQ(entry["remoteURL"], "_doc/a b.txt");
  auto viaURL = call("resolveLocalFileSystemURL", json::array({"http://h" + doc() + "/a%20b.txt"})).message;
  EXPECT_EQ(viaURL["name"], "a b.txt");
}

TEST_F(ZPFileTest, GetParent) {
  fs::create_directories(doc() + "/a/b");
  // The parent of a root lies outside what pages may read, so asking for it is refused.
  for (const auto& root : {www(), doc(), documents(), downloads()})
    EXPECT_EQ(call("getParent", json::array({root})).text(), "error 4") << root;
  auto parent = call("getParent", json::array({doc() + "/a/b"})).message;
  EXPECT_EQ(parent["fullPath"], doc() + "/a/");
  // A trailing slash does not count as another level: "a/b/" has the same parent as "a/b".
  EXPECT_EQ(call("getParent", json::array({doc() + "/a/b/"})).message["fullPath"], doc() + "/a/");
  EXPECT_EQ(call("getParent", json::array({doc() + "/none/x"})).text(), "error 1");
  EXPECT_EQ(call("getParent", json::array({dataFolder() + "/x"})).text(), "error 4");
  // The ".." is resolved before the permission check; otherwise the path would seem to lie below
  // the private documents.
  EXPECT_EQ(call("getParent", json::array({doc() + "/../data/x"})).text(), "error 4");
}

TEST_F(ZPFileTest, GetFileAndDirectoryRules) {
  fs::create_directories(doc() + "/dir");
  writeFile(doc() + "/f.txt", "x");
  // Rows are relative to the private documents. Error 11 is a file asked for as a folder or the
  // reverse, 1 a missing file without "create", and 12 an existing path with "exclusive".
  struct Case {
    std::string action, path;
    json options;
    std::string expected;
  } cases[] = {
      {"getFile", "dir", json::object(), "error 11"},
      {"getDirectory", "f.txt", json::object(), "error 11"},
      {"getFile", "none.txt", json::object(), "error 1"},
      {"getDirectory", "dir", {{"create", true}, {"exclusive", true}}, "error 12"},
      {"getDirectory", "dir", {{"create", 1}, {"exclusive", 1}}, "error 12"},  // numbers read as booleans
      {"getFile", "../data/x.txt", {{"create", true}}, "error 4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.action, json::array({doc(), c.path, c.options})).text(), c.expected) << c.action << " " << c.path;
  // An absolute second argument is checked against the roots as well, so a base of "/" opens
  // nothing more.
  EXPECT_EQ(call("getDirectory", json::array({"/", "/etc", json::object()})).text(), "error 4");
  // Without "exclusive", creating a folder that already exists succeeds and returns it.
  EXPECT_EQ(call("getDirectory", json::array({doc(), "dir", {{"create", true}}})).message["fullPath"], doc() + "/dir/");
  // The missing folders a and b are made on the way, and the new file is empty.
  auto made = call("getFile", json::array({doc(), "a/b/c.txt", {{"create", true}}}));
  EXPECT_EQ(made.message["fullPath"], doc() + "/a/b/c.txt");
  EXPECT_EQ(readFile(doc() + "/a/b/c.txt"), "");
  // An absolute path is used as it stands and not appended to the base folder.
  EXPECT_EQ(call("getDirectory", json::array({doc(), doc() + "/x/y", {{"create", true}}})).message["isDirectory"], true);
  EXPECT_TRUE(fs::is_directory(doc() + "/x/y"));
  // Root 1 is read-only, and no root itself can be made.
  EXPECT_EQ(call("getFile", json::array({www(), "new.txt", {{"create", true}}})).text(), "error 6");
  EXPECT_EQ(call("getFile", json::array({www(), "index.html", json::object()})).message["isFile"], true);
}

TEST_F(ZPFileTest, CopyAndMoveRules) {
  fs::create_directories(doc() + "/dir/sub");
  fs::create_directories(doc() + "/empty");
  fs::create_directories(doc() + "/full");
  writeFile(doc() + "/full/x", "x");
  writeFile(doc() + "/a.txt", "A");
  writeFile(doc() + "/b.txt", "B");
  // Every row is refused, so the tree built above is still intact for the successful operations
  // after the loop.
  struct Case {
    std::string action, src, destDir, name, expected;
  } cases[] = {
      {"copyTo", doc() + "/dir", doc() + "/dir/sub", "dir", "error 9"},  // into itself
      {"copyTo", doc() + "/a.txt", doc(), "b.txt", "error 9"},           // onto a file
      {"copyTo", doc() + "/a.txt", doc(), "a.txt", "error 9"},           // onto itself
      {"copyTo", doc() + "/none", doc(), "c", "error 1"},
      {"copyTo", dataFolder() + "/x", doc(), "c", "error 4"},
      {"copyTo", doc() + "/a.txt", www(), "a.txt", "error 6"},
      {"moveTo", www() + "/index.html", doc(), "i.html", "error 6"},  // the source must be writable
      {"moveTo", doc() + "/a.txt", doc(), "full", "error 9"},         // onto a folder: the file manager refuses
      {"moveTo", doc() + "/dir", doc(), "full", "error 9"},           // onto a non-empty folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.action, json::array({c.src, c.destDir, c.name})).text(), c.expected)
        << c.action << " " << c.src << " -> " << c.name;
  // A source that is not text is answered like a missing file.
  EXPECT_EQ(call("copyTo", json::array({1, doc(), "x"})).text(), "error 1");

  // The name dirX starts with "dir" but is a sibling, so the guard against copying into itself
  // must let it through.
  EXPECT_EQ(call("copyTo", json::array({doc() + "/dir", doc(), "dirX"})).message["fullPath"], doc() + "/dirX/");
  EXPECT_TRUE(fs::is_directory(doc() + "/dirX/sub"));
  // In the table a copy onto b.txt was refused with error 9; a move onto the same file is allowed.
  EXPECT_EQ(call("moveTo", json::array({doc() + "/a.txt", doc(), "b.txt"})).message["fullPath"], doc() + "/b.txt");
  EXPECT_EQ(readFile(doc() + "/b.txt"), "A");  // a move replaces a file
  EXPECT_FALSE(fs::exists(doc() + "/a.txt"));
  EXPECT_EQ(call("moveTo", json::array({doc() + "/dir", doc(), "empty"})).message["isDirectory"], true);
  EXPECT_TRUE(fs::is_directory(doc() + "/empty/sub"));  // an empty folder is replaced
}

TEST_F(ZPFileTest, CanCopyMoveSrcToDestination) {
  // Sharing a prefix is not enough for a refusal: /r/dirX begins with /r/dir and is allowed, while
  // /r/dir/sub/dir lies inside the source and would make the copy contain itself.
  struct Case {
    const char* src;
    const char* dest;
    bool allowed;
  } cases[] = {{"/r/dir", "/r/dir/sub/dir", false}, {"/r/dir", "/r/dirX", true}, {"/r/dir", "/r/dirX/y", false},
               {"/r/dir", "/r/other", true}};
  for (const auto& c : cases) EXPECT_EQ(ZPFile::canCopyMoveSrc(c.src, c.dest), c.allowed) << c.dest;
}

TEST_F(ZPFileTest, RemoveAndRemoveRecursively) {
  fs::create_directories(doc() + "/full/deep");
  writeFile(doc() + "/full/deep/x", "x");
  fs::create_directories(doc() + "/empty");
  writeFile(downloads() + "/d/x.bin", "x");
  // A plain remove refuses a folder with content, which also leaves "full" in place for
  // removeRecursively below.
  EXPECT_EQ(call("remove", json::array({doc() + "/full"})).text(), "error 13");
  EXPECT_EQ(call("remove", json::array({doc() + "/none"})).text(), "error 1");
  EXPECT_EQ(call("remove", json::array({doc()})).text(), "error 6");
  EXPECT_EQ(call("remove", json::array({www() + "/index.html"})).text(), "error 6");
  auto removed = call("remove", json::array({doc() + "/empty"}));
  EXPECT_EQ(removed.status, 1);
  // A successful removal has no entry left to describe, so its message is null.
  EXPECT_TRUE(removed.message.is_null());
  EXPECT_EQ(call("removeRecursively", json::array({doc() + "/full"})).status, 1);
  EXPECT_FALSE(fs::exists(doc() + "/full"));
  // On a writable root only the content goes. The root folder stays, as later calls expect it to
  // exist.
  EXPECT_EQ(call("removeRecursively", json::array({downloads() + "/"})).status, 1);
  EXPECT_TRUE(fs::is_directory(downloads()));
  EXPECT_TRUE(fs::is_empty(downloads()));
  EXPECT_EQ(call("removeRecursively", json::array({www()})).text(), "error 6");
  EXPECT_EQ(call("removeRecursively", json::array({dataFolder()})).text(), "error 6");
  EXPECT_TRUE(fs::exists(dataFolder()));
}

TEST_F(ZPFileTest, ReadEntries) {
  fs::create_directories(doc() + "/list/sub");
  writeFile(doc() + "/list/f.txt", "x");
  fs::create_directories(doc() + "/emptyList");
  auto entries = call("readEntries", json::array({doc() + "/list"})).message;
  ASSERT_TRUE(entries.is_array());
  // A set is compared because the order of a directory listing is not fixed.
  std::set<std::string> seen;
  for (const auto& e : entries) seen.insert(e["fullPath"].get<std::string>());
  EXPECT_EQ(seen, (std::set<std::string>{doc() + "/list/sub/", doc() + "/list/f.txt"}));
  // An empty folder gives an empty array, not an error, so callers can loop over the answer either
  // way.
  EXPECT_EQ(call("readEntries", json::array({doc() + "/emptyList"})).message, json::array());
  EXPECT_EQ(call("readEntries", json::array({doc() + "/none"})).text(), "error 1");
  EXPECT_EQ(call("readEntries", json::array({dataFolder()})).text(), "error 4");
}

TEST_F(ZPFileTest, PathConverters) {
  // Synchronous calls return JSON text, so a path comes back inside quotes.
  EXPECT_EQ(callSync("convertLocalFileSystemURL", json::array({"_doc/a.txt"})), "\"" + doc() + "/a.txt\"");
  EXPECT_EQ(callSync("convertLocalFileSystemURL", json::array({5})), "null");
  // A missing argument list gives an empty string, unlike an argument of the wrong type, which
  // gives null.
  EXPECT_EQ(callSync("convertLocalFileSystemURL", nullptr), "\"\"");
  EXPECT_EQ(callSync("convertAbsoluteFileSystem", json::array({downloads() + "/x"})), "\"_downloads/x\"");
  EXPECT_EQ(callSync("convertAbsoluteFileSystem", json::array({json::object()})), "null");
}
