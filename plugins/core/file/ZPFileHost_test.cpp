// Runs the app binary on call files, as the demo does, and checks what the pages receive.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/file/ImageFixtures.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
const std::string kSample = VEXO_SOURCE_DIR "/samples/VXSample";

// Starts the real app once per run() on a list of JSON lines, then checks its printed answers and
// what it left on disk. Files are planted before run(), because the app works in this same
// sandbox; each test gets a new one.
class ZPFileHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = sandbox.file("Library/apps/VXSample/doc");
    downloads = sandbox.file("Library/downloads");
    data = sandbox.file("Library/apps/VXSample/data");
    fs::create_directories(doc);
    fs::create_directories(downloads);
  }

  // One asynchronous File call with callback id `id`.
  static std::string fileCall(const std::string& id, const std::string& action, const json& values) {
    // nlohmann turns a braced list into an object if each element is a pair starting with a
    // string, otherwise into an array. The outer braces thus give an object, while args becomes
    // the array [id, values].
    return json{{"page", "p1"}, {"feature", "File"}, {"action", action}, {"args", {id, values}}}.dump();
  }

  // Runs the app on the calls; answers the printed lines by callback id (several per id
  // in order), and every line under "*".
  std::map<std::string, std::vector<json>> run(const std::vector<std::string>& calls, bool withoutReadOverride = false) {
    std::map<std::string, std::vector<json>> answers;
    auto result = runHost(sandbox.path(), calls, kSample, withoutReadOverride);
    // Not fatal, so the lines printed before a bad exit are still collected and compared.
    EXPECT_EQ(result.exitCode, 0);
    for (const auto& line : result.lines) {
      // With exceptions off, a line that is no JSON becomes a discarded value: it is kept under
      // "*" but filed under no id.
      auto parsed = json::parse(line, nullptr, false);
      answers["*"].push_back(parsed);
      if (parsed.is_object() && parsed.contains("callback")) answers[parsed["callback"].get<std::string>()].push_back(parsed);
    }
    return answers;
  }

  // The one answer of `id` as text: the message, or "error N TEXT".
  static std::string answerOf(std::map<std::string, std::vector<json>>& answers, const std::string& id) {
    // operator[] adds an empty list for an unknown id, which is why the map is not const. A call
    // without an answer then reads "(0 answers)" and one answered twice "(2 answers)", so both
    // fail the comparison.
    const auto& lines = answers[id];
    if (lines.size() != 1) return "(" + std::to_string(lines.size()) + " answers)";
    const json& a = lines[0];
    // Status 2 marks an error, whose message is an object with code and text. Other messages are
    // dumped as JSON, so a string keeps its quotes and an object can be parsed again by the test.
    if (a["status"] == 2) return "error " + a["message"]["code"].dump() + " " + a["message"]["message"].get<std::string>();
    return a["message"].dump();
  }

  TempDir sandbox;
  std::string doc, downloads, data;
};
}  // namespace

TEST_F(ZPFileHostTest, EntryRulesAndErrorTexts) {
  fs::create_directories(doc + "/dir");
  fs::create_directories(doc + "/full");
  ASSERT_TRUE(writeFileAtomically(doc + "/full/x.txt", "x"));
  // The names doc2 and Documents2 begin with the name of a readable folder. A root check on bare
  // string prefixes, without the following slash, would let them in.
  fs::create_directories(doc + "2");
  ASSERT_TRUE(writeFileAtomically(sandbox.file("Documents2/x.txt"), "x"));
  ASSERT_TRUE(writeFileAtomically(doc + "2/secret.txt", "secret"));
  auto answers = run({
      fileCall("fs7", "requestFileSystem", {7}),
      fileCall("fs3", "requestFileSystem", {3}),
      fileCall("create", "getFile", {doc, "a/b/c.txt", {{"create", true}}}),
      fileCall("exclusive", "getDirectory", {doc, "dir", {{"create", true}, {"exclusive", true}}}),
      fileCall("nonEmpty", "remove", {doc + "/full"}),
      fileCall("parentOfRoot", "getParent", {doc}),
      fileCall("writeRoot", "truncate", {doc, 0, 0}),
      fileCall("writeRootText", "write", {doc, "x", 0}),
      fileCall("sibling", "resolveLocalFileSystemURL", {"file://" + doc + "2/secret.txt"}),
      fileCall("siblingRead", "readAsText", {doc + "2/secret.txt"}),
      fileCall("documents2", "getFile", {sandbox.file("Documents2"), "x.txt", json::object()}),
      fileCall("kind", "getFile", {doc, "dir", json::object()}),
      fileCall("missing", "getFile", {doc, "none.txt", json::object()}),
      fileCall("empty", "resolveLocalFileSystemURL", {""}),
      fileCall("copyIntoItself", "copyTo", {doc + "/dir", doc + "/dir", "dir"}),
      fileCall("storage", "readAsText", {data + "/localStorage_VXSample.sqlite"}),
  });
  EXPECT_EQ(answerOf(answers, "fs7"), "error 8 Grammatical errors");
  EXPECT_EQ(json::parse(answerOf(answers, "fs3"))["name"], "PUBLIC_DOCUMENTS");
  // getFile with create also makes the parents a and b, which were not there.
  EXPECT_EQ(json::parse(answerOf(answers, "create"))["fullPath"], doc + "/a/b/c.txt");
  EXPECT_TRUE(fs::is_regular_file(doc + "/a/b/c.txt"));
  EXPECT_EQ(answerOf(answers, "exclusive"), "error 12 Path exists");
  EXPECT_EQ(answerOf(answers, "nonEmpty"), "error 13 Directory is not empty");
  EXPECT_EQ(answerOf(answers, "parentOfRoot"), "error 4 Not allowed to read");
  EXPECT_EQ(answerOf(answers, "writeRoot"), "error 6 No modification allowed");
  EXPECT_EQ(answerOf(answers, "writeRootText"), "error 6 No modification allowed");
  EXPECT_EQ(answerOf(answers, "sibling"), "error 4 Not allowed to read");
  EXPECT_EQ(answerOf(answers, "siblingRead"), "error 4 Not allowed to read");
  EXPECT_EQ(answerOf(answers, "documents2"), "error 4 Not allowed to read");
  EXPECT_EQ(answerOf(answers, "kind"), "error 11 Type does not match");
  EXPECT_EQ(answerOf(answers, "missing"), "error 1 File not found");
  EXPECT_EQ(answerOf(answers, "empty"), "error 5 Coding error");
  // Copying dir into itself under the name dir would put dir/dir inside its own source.
  EXPECT_EQ(answerOf(answers, "copyIntoItself"), "error 9 Invalid edit");
  EXPECT_EQ(answerOf(answers, "storage"), "error 4 Not allowed to read");
}

TEST_F(ZPFileHostTest, LinksAndClimbsLeadNowhereOutsideTheRoots) {
  TempDir work;
  // The outside file lives under a second temporary folder that is no part of the sandbox. The
  // name planted in Documents is a symbolic link, as the checks at the end confirm.
  OutsidePaths outside(work.path(), sandbox.path(), "secret.txt", "secret");
  const std::string documents = sandbox.file("Documents"), planted = documents + "/planted";
  // Climbs out with "..": for a sandbox at /t/a and a file at /t/b/outside/secret.txt the relative
  // part is ../b/outside/secret.txt, which gives /t/a/Documents/../../b/outside/secret.txt.
  // lexically_relative works on the text alone and follows no links.
  const std::string climbed = documents + "/../" + fs::path(outside.file).lexically_relative(sandbox.path()).string();
  const std::string notRead = "error 4 Not allowed to read", notWritten = "error 6 No modification allowed";
  ASSERT_TRUE(writeFileAtomically(doc + "/inside.txt", "inside"));
  ASSERT_TRUE(writeFileAtomically(documents + "/in.txt", "before"));
  struct Case {
    std::string id, call, answer;
  };
  std::vector<Case> cases;
  int n = 0;
  auto add = [&](const std::string& action, const json& values, const std::string& answer) {
    // The counter keeps ids unique although actions repeat; two calls sharing an id would read as
    // "(2 answers)".
    const std::string id = action + std::to_string(n++);
    cases.push_back({id, fileCall(id, action, values), answer});
  };
  // Every read of the outside file, named each way, is refused.
  for (const auto& path : {outside.file, climbed, outside.linkedPath}) {
    add("readAsText", {path}, notRead);
    add("readAsBase64", {path}, notRead);
    add("getFileMetadata", {path}, notRead);
    add("copyTo", {path, doc, "copy.txt"}, notRead);
  }
  for (const auto& path : outside.pagePaths()) {
    // This action takes a file URL as written: "%2e%2e" names a folder inside that is not there.
    const bool literal = path.find("%2e%2e") != std::string::npos;
    add("resolveLocalFileSystemURL", {path}, literal ? "error 1 File not found" : notRead);
    // getFileInfo refuses the "%2e%2e" form as well, where the action above just finds no such
    // file.
    add("getFileInfo", {{"filePath", path}}, notRead);
  }
  add("readEntries", {planted}, notRead);
  add("getFile", {planted, "secret.txt", json::object()}, notRead);
  // Permission comes first, so the codes tell nothing of what exists outside.
  add("getFile", {work.path(), "outside", json::object()}, notRead);
  add("getDirectory", {work.path(), "none", json::object()}, notRead);
  // Nothing is written, made, moved or removed through the link.
  add("write", {planted + "/new.txt", "x", 0}, notWritten);
  add("write", {outside.linkedPath, "changed", 0}, notWritten);
  // Creation through getFile is refused with the reading error, while write, remove and moveTo
  // answer 6.
  add("getFile", {planted, "made.txt", {{"create", true}}}, notRead);
  add("remove", {outside.linkedPath}, notWritten);
  add("removeRecursively", {planted}, notWritten);
  add("moveTo", {doc + "/inside.txt", planted, "moved.txt"}, notWritten);
  // Inside the roots, reading and writing still work.
  add("write", {documents + "/in.txt", "inside", 0}, "6");
  // Depends on the write just before it: the file held "before", so reading "inside" shows that
  // the new text arrived.
  add("readAsText", {documents + "/in.txt"}, "\"inside\"");
  add("readAsText", {doc + "/inside.txt"}, "\"inside\"");

  std::vector<std::string> calls;
  for (const auto& c : cases) calls.push_back(c.call);
  auto answers = run(calls);
  for (const auto& c : cases) EXPECT_EQ(answerOf(answers, c.id), c.answer) << c.call;
  // Answers alone do not prove that nothing happened, so the disk is checked too. The outside
  // folder must still hold one entry, since a new.txt, made.txt or moved.txt would raise the
  // count. The link must survive the recursive removal, and the refused move must leave its
  // source.
  EXPECT_EQ(readFileBytes(outside.file), std::vector<uint8_t>({'s', 'e', 'c', 'r', 'e', 't'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(work.file("outside")), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::exists(doc + "/inside.txt"));
}

TEST_F(ZPFileHostTest, ReadingWritingAndDigests) {
  // Reading, writing and cutting get a file each, so they do not disturb one another. readBack and
  // cutBack rely on the app taking its lines in order.
  for (const char* name : {"read.txt", "write.txt", "cut.txt"})
    ASSERT_TRUE(writeFileAtomically(doc + "/" + name, "0123456789"));
  ASSERT_TRUE(writeFileAtomically(doc + "/bad.txt", "\xC3\x28"));
  ASSERT_TRUE(writeFileAtomically(doc + "/abc.txt", "abc"));
  auto answers = run({
      fileCall("read", "readAsText", {doc + "/read.txt", nullptr, 0, 4}),
      fileCall("write", "write", {doc + "/write.txt", "xyz", 2}),
      fileCall("readBack", "readAsText", {doc + "/write.txt"}),
      fileCall("cut", "truncate", {doc + "/cut.txt", 4, 2}),
      fileCall("cutBack", "readAsText", {doc + "/cut.txt"}),
      fileCall("writeMissing", "write", {doc + "/none.txt", "x", 0}),
      fileCall("badBase64", "writeAsBinary", {doc + "/write.txt", "@@@", 0}),
      fileCall("badText", "readAsText", {doc + "/bad.txt"}),
      fileCall("base64", "readAsBase64", {doc + "/abc.txt", 0, 1}),
      fileCall("md5", "getFileInfo", {{"filePath", "_doc/abc.txt"}}),
      fileCall("sha1", "getFileInfo", {{"filePath", "_doc/abc.txt"}, {"digestAlgorithm", "SHA1"}}),
      fileCall("cutMissing", "truncate", {doc + "/none.txt", 4, 0}),
      fileCall("backwards", "readAsText", {doc + "/read.txt", nullptr, 6, 2}),
  });
  EXPECT_EQ(answerOf(answers, "read"), "\"01234\"");
  EXPECT_EQ(answerOf(answers, "write"), "3");
  EXPECT_EQ(answerOf(answers, "readBack"), "\"01xyz\"");
  EXPECT_EQ(answerOf(answers, "cut"), "4");
  EXPECT_EQ(answerOf(answers, "cutBack"), "\"2345\"");
  EXPECT_EQ(answerOf(answers, "writeMissing"), "error 9 Invalid edit");
  EXPECT_EQ(answerOf(answers, "badBase64"), "error 11 Type does not match");
  EXPECT_EQ(answerOf(answers, "badText"), "error 5 Coding error");
  EXPECT_EQ(answerOf(answers, "base64"), "\"YWI=\"");
  // nlohmann's default object sorts its keys and dump() adds no spaces, so the text can be
  // compared as it stands.
  EXPECT_EQ(answerOf(answers, "md5"), R"({"digest":"900150983cd24fb0d6963f7d28e17f72","size":3})");
  EXPECT_EQ(answerOf(answers, "sha1"), R"({"digest":"a9993e364706816aba3e25717850c26c9cd0d89d","size":3})");
  // truncate answers 1 for a missing file where write answers 9, and neither creates it.
  EXPECT_EQ(answerOf(answers, "cutMissing"), "error 1 File not found");
  EXPECT_FALSE(fs::exists(doc + "/none.txt"));
  EXPECT_EQ(answerOf(answers, "backwards"), "\"\"");
}

// A folder, a fifo or an unreadable file named as a file: each read answers its error at
// once (nothing waits on the fifo), and the app answers the next line. A folder is copied as
// one; the other two are no source to copy.
TEST_F(ZPFileHostTest, FoldersFifosAndUnreadableFilesAreNotRead) {
  // Real PNG bytes are supplied, so that a refusal comes from the kind of file and not from bad
  // contents.
  const auto png = makeTestImage(4, 4, "png");
  // A process with root's read override could open the unreadable file anyway, so those rows are
  // built only if the app can run without it.
  const bool strict = SpecialFiles::hostCanRunWithoutReadOverride();
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, std::string>> expected;
  for (auto kind : SpecialFiles::all()) {
    if (kind == SpecialFile::Unreadable && !strict) continue;  // skipped below
    const std::string name = SpecialFiles::name(kind), path = doc + "/" + name + ".png";
    ASSERT_TRUE(SpecialFiles::make(path, kind, png));
    const std::string notMedia = "error -11800 cannot open " + path + ": Invalid argument";
    // The argument shape depends on the action: an array, an object, or a bare string for
    // getImageInfo. json("...") with parentheses keeps the string, where braces would wrap it in
    // an array.
    for (const auto& [action, values, answer] : std::vector<std::tuple<std::string, json, std::string>>{
             {"readAsText", json::array({path}), "error 1 File not found"},
             {"readAsBase64", json::array({path}), "error 1 File not found"},
             {"getFileInfo", json{{"filePath", "_doc/" + name + ".png"}}, "error 10 Execution error"},
             {"readAsDataURL", json::array({path}), "error 1 File not found"},
             {"getImageInfo", json("_doc/" + name + ".png"), "error -1 Failed to read picture information"},
             // The media library's own error, as for any file that is no media.
             {"getAudioInfo", json{{"filePath", "_doc/" + name + ".png"}}, notMedia},
             {"getVideoInfo", json{{"filePath", "_doc/" + name + ".png"}}, notMedia},
             {"write", json::array({path, "x", 0}), "error 9 Invalid edit"}}) {
      calls.push_back(fileCall(action + "-" + name, action, values));
      expected.emplace_back(action + "-" + name, answer);
    }
    // A folder can be copied, so it gets no refusal row.
    if (kind == SpecialFile::Folder) continue;
    calls.push_back(fileCall("copyTo-" + name, "copyTo", {path, doc, "copy-" + name + ".png"}));
    expected.emplace_back("copyTo-" + name,
                          kind == SpecialFile::Fifo ? "error 9 Invalid edit" : "error 6 No modification allowed");
  }
  // An ordinary read at the end shows that the app still answers after the special files.
  ASSERT_TRUE(writeFileAtomically(doc + "/abc.txt", "abc"));
  calls.push_back(fileCall("next", "readAsText", {doc + "/abc.txt"}));
  expected.emplace_back("next", "\"abc\"");
  auto answers = run(calls, true);
  for (const auto& [id, answer] : expected) EXPECT_EQ(answerOf(answers, id), answer) << id;
  // The skip comes last, so the folder and fifo rows have already been checked when the test is
  // reported as skipped.
  if (!strict) GTEST_SKIP() << "the unreadable rows: root's read override cannot be dropped for the app here";
}

TEST_F(ZPFileHostTest, MediaAndImageInformation) {
  VideoFixture portrait;
  portrait.width = 64, portrait.height = 48, portrait.frames = 30, portrait.fps = 25;
  // The matrix sends (x, y) to (48 - y, x), a quarter turn with 48 shifting the picture back into
  // view. Frames of 64 by 48 are therefore shown 48 wide and 64 high.
  portrait.transform = {0, 1, -1, 0, 48, 0};
  ASSERT_TRUE(MediaFixtures::writeVideo(doc + "/portrait.mp4", portrait));
  auto jpeg = makeTestImage(40, 20, "jpeg", 6);
  ASSERT_TRUE(writeFileAtomically(doc + "/turned.jpg", jpeg.data(), jpeg.size()));

  LoopbackHTTPServer server;
  const auto png = makeTestImage(5, 7, "png");
  // The handler holds png by reference and runs when the app asks for the picture, so png has to
  // live until stop().
  server.server().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
  server.start();
  const std::string base = server.url("");

  // The http call passes a third value, the place to save the picture. fileCall() puts only an id
  // and one value in args, so that line is written out.
  auto answers = run({
      fileCall("video", "getVideoInfo", {{"filePath", "_doc/portrait.mp4"}}),
      json{{"page", "p1"}, {"feature", "File"}, {"action", "getImageInfo"}, {"args", {"file", "_doc/turned.jpg"}}}.dump(),
      json{{"page", "p1"}, {"feature", "File"}, {"action", "getImageInfo"},
           {"args", {"http", base + "/pic.png", "_downloads/pic.png"}}}.dump(),
      json{{"page", "p1"}, {"feature", "File"}, {"action", "getImageInfo"}, {"args", {"404", base + "/none.png"}}}.dump(),
  });
  server.stop();

  auto video = json::parse(answerOf(answers, "video"));
  EXPECT_EQ(video["orientation"], "right");
  EXPECT_EQ(video["width"], 48.0);
  EXPECT_EQ(video["height"], 64.0);
  // resolution keeps the stored size, while width and height give the size after the turn.
  EXPECT_EQ(video["resolution"], "64*48");
  // 30 frames at 25 per second last 1.2 seconds, so 2.0 shows the duration rounded up to a whole
  // second.
  EXPECT_EQ(video["duration"], 2.0);
  auto file = json::parse(answerOf(answers, "file"));
  EXPECT_EQ(file["width"], 20.0);
  EXPECT_EQ(file["height"], 40.0);
  EXPECT_EQ(file["orientation"], "right");
  EXPECT_EQ(file["type"], "jpeg");
  auto http = json::parse(answerOf(answers, "http"));
  EXPECT_EQ(http["path"], "file://" + downloads + "/pic.png");
  EXPECT_EQ(http["width"], 5.0);
  EXPECT_EQ(http["type"], "png");
  EXPECT_TRUE(fs::exists(downloads + "/pic.png"));
  // The server has a single route, so none.png gets a 404 and the download fails.
  EXPECT_EQ(answerOf(answers, "404"), "error -1 Failed to download image");
}

TEST_F(ZPFileHostTest, DocumentPicker) {
  const std::string provider = sandbox.file("provider");
  ASSERT_TRUE(writeFileAtomically(provider + "/one.txt", "1"));
  ASSERT_TRUE(writeFileAtomically(provider + "/two.txt", "2"));
  fs::create_directories(provider + "/a/b");
  ASSERT_TRUE(writeFileAtomically(provider + "/evil.txt", "evil"));
  // A documentPicker line sets what the following chooseFile gets, so it must stand before its
  // call. The last line holds a string where the others hold an object.
  auto answers = run({
      json{{"documentPicker", {{"cancel", true}}}}.dump(),
      fileCall("cancel", "chooseFile", json::object()),
      json{{"documentPicker", {{"files", {provider + "/two.txt", provider + "/one.txt"}}}}}.dump(),
      fileCall("two", "chooseFile", {{"multiple", true}}),
      json{{"documentPicker", {{"files", {"file://" + provider + "/a/b/..%2F..%2Fevil.txt"}}}}}.dump(),
      fileCall("hostile", "chooseFile", json::object()),
      json{{"documentPicker", "nonsense"}}.dump(),
  });
  EXPECT_EQ(answerOf(answers, "cancel"), "error 3 Cancel");
  // The paths lie in downloads, not in provider, and keep the picker's order, two before one.
  EXPECT_EQ(answerOf(answers, "two"), json({{"files", {downloads + "/two.txt", downloads + "/one.txt"}}}).dump());
  // "%2F" decodes to a slash, so the picked path climbs from a/b back to provider/evil.txt. Only
  // the last part after decoding becomes the name in downloads.
  EXPECT_EQ(answerOf(answers, "hostile"), json({{"files", {downloads + "/evil.txt"}}}).dump());
  EXPECT_FALSE(fs::exists(sandbox.file("Library/evil.txt")));
  // Fatal, because back() on an empty vector is undefined. The malformed line carries no callback
  // id, so its error is found only under "*", and as it was sent last it is the last line there.
  ASSERT_FALSE(answers["*"].empty());
  EXPECT_TRUE(answers["*"].back().contains("error"));  // the malformed control line
}
