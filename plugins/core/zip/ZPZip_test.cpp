/*
 * Runs the archive, picture and video actions as a page would call them, then checks both the
 * answer and the files on disk. Paths go in as "_doc/..." text while doc() gives the same file's
 * real location, so a test can prepare input and inspect output directly. A successful answer has
 * status 1, and codeOf reduces an answer to the number that the error tables compare. The cases of
 * a table share one documents folder, so a file left by one case is visible to those after it.
 */
#include "plugins/core/zip/ZPZip.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/core/media/VNImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "plugins/core/zip/ZPZipFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
void writeText(const std::string& path, const std::string& text) {
  // Parents are created first because ofstream does not create folders. The stream is a temporary,
  // so it is flushed and closed before the function returns and the next call can read the
  // complete file.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
  auto bytes = readFileBytes(path);
  // The marker keeps an absent file distinct from an existing file with no bytes.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
}

// Maps relative names to contents, with "/" standing for a folder, so empty folders count in a
// comparison too. The map also removes the iterator's unspecified order, which lets two trees be
// compared with ==.
std::map<std::string, std::string> treeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) tree[name] = "/";
    else tree[name] = readText(entry.path().string());
  }
  return tree;
}

// Decodes the file instead of trusting the answer's numbers. Both an unreadable file and
// undecodable bytes give "no picture", so a mismatch shows up as a failed comparison and not as a
// crash.
std::string sizeOfPicture(const std::string& path) {
  auto bytes = readFileBytes(path);
  auto image = bytes ? VNImage::imageWithData(*bytes) : std::nullopt;
  return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "no picture";
}

class ZPZipTest : public ZPZipFixture {
 protected:
  // A 1000x800 PNG in the documents.
  std::string picture(const std::string& name = "in.png", int w = 1000, int h = 800, const std::string& format = "png") {
    // EXPECT is required here: ASSERT returns without a value and cannot be used in a function
    // that returns a string.
    EXPECT_TRUE(VNTestMedia::writePicture(doc(name), w, h, format));
    return "_doc/" + name;
  }
  json compressImage(const json& options) { return call("compressImage", json::array({options, "cb"})); }
  std::string answeredPath(const json& answer) { return answer["message"].value("path", "").substr(7); }
};
}  // namespace

// ---- zip ------------------------------------------------------------------------------

TEST_F(ZPZipTest, FolderZippedAndUnzippedGivesTheSameFilesAndBytes) {
  writeText(doc("src/a.txt"), "alpha");
  // The explicit length of 5 keeps the leading zero byte, which would otherwise end the string at
  // once.
  writeText(doc("src/sub/b.bin"), std::string("\0\1\2\3\xff", 5));
  fs::create_directories(doc("src/empty"));

  auto zipped = call("compress", {"_doc/src", "_doc/out/src.zip", "z1"});
  // The whole answer is compared, so the two success messages are not interchangeable: zipping
  // answers null, unzipping answers 0.
  EXPECT_EQ(zipped, (json{{"callback", "z1"}, {"status", 1}, {"message", nullptr}}));
  auto unzipped = call("decompress", {"_doc/out/src.zip", "_doc/back", "u1"});
  EXPECT_EQ(unzipped, (json{{"callback", "u1"}, {"status", 1}, {"message", 0}}));
  // Equal trees also show that entries are stored relative to the zipped folder: the result has
  // back/a.txt, not back/src/a.txt, and the empty folder survives.
  EXPECT_EQ(treeOf(doc("back")), treeOf(doc("src")));
}

TEST_F(ZPZipTest, ZippingWorksOnTheCallingThreadAndUnzippingInTheBackground) {
  writeText(doc("src/a.txt"), "a");
  callWithoutWaiting("compress", {"_doc/src", "_doc/a.zip", "z"});
  EXPECT_TRUE(fs::exists(doc("a.zip")));  // done when the action returns
  // No answer may have arrived yet; the extracted file is looked for only after runUntilIdle has
  // let the background work finish.
  EXPECT_EQ(callWithoutWaiting("decompress", {"_doc/a.zip", "_doc/back", "u"}).size(), 0u);
  runUntilIdle();
  EXPECT_TRUE(fs::exists(doc("back/a.txt")));
}

TEST_F(ZPZipTest, AFileIsZippedAsTheOnlyEntry) {
  writeText(doc("one.txt"), "one");
  EXPECT_EQ(codeOf(call("compress", {"_doc/one.txt", "_doc/one.zip", "z"})), 0);
  EXPECT_EQ(codeOf(call("decompress", {"_doc/one.zip", "_doc/back/", "u"})), 0);
  // The entry carries the bare file name, without the path it was zipped from. The target folder
  // did not exist before and is given with a trailing slash.
  EXPECT_EQ(treeOf(doc("back")), (std::map<std::string, std::string>{{"one.txt", "one"}}));
}

TEST_F(ZPZipTest, ZipErrors) {
  writeText(doc("src/a.txt"), "a");
  writeText(doc("taken.zip"), "keep");
  struct Case {
    json args;
    int64_t code;
  };
  // An existing destination gives 1, a destination outside the writable folders 5, a source that
  // is missing or null -4, and a destination that is not usable text -1. The third case starts
  // inside the sandbox and leaves it through "..", so the path has to be resolved before it is
  // judged.
  const std::vector<Case> cases = {
      {{"_doc/src", "_doc/taken.zip", "c"}, 1},
      {{"_doc/src", "_www/x.zip", "c"}, 5},
      {{"_doc/src", sandbox.path() + "/../outside.zip", "c"}, 5},
      {{"_doc/missing", "_doc/x.zip", "c"}, -4},
      {{"_doc/src", "", "c"}, -1},
      {{"_doc/src", 7, "c"}, -1},
      {{nullptr, "_doc/x.zip", "c"}, -4},
  };
  for (const auto& c : cases) EXPECT_EQ(codeOf(call("compress", c.args)), c.code) << c.args.dump();
  // Refusal must come before the destination is opened for writing, or the existing file would
  // already be truncated.
  EXPECT_EQ(readText(doc("taken.zip")), "keep");
  EXPECT_FALSE(fs::exists(doc("x.zip")));
}

TEST_F(ZPZipTest, AnArchiveReachingOutsideTheTargetAnswers4AndWritesNothingThere) {
  // The harmless entry comes first on purpose of order: extracting entry by entry would write
  // ok.txt before reaching the second name. The test expects neither file, so one bad name must
  // reject the whole archive.
  ASSERT_TRUE(VNTestMedia::writeArchive(doc("evil.zip"), {{"ok.txt", "ok"}, {"../evil.txt", "evil"}}));
  auto answer = call("decompress", {"_doc/evil.zip", "_doc/target", "u"});
  EXPECT_EQ(codeOf(answer), 4);
  EXPECT_EQ(answer["status"], 2);
  // From _doc/target, "../evil.txt" resolves to this place in the documents.
  EXPECT_FALSE(fs::exists(doc("evil.txt")));
  EXPECT_FALSE(fs::exists(doc("target/ok.txt")));
}

TEST_F(ZPZipTest, UnzipErrors) {
  writeText(doc("junk.zip"), "not a zip");
  EXPECT_EQ(codeOf(call("decompress", {"_doc/junk.zip", "_doc/t", "u"})), 4);
  EXPECT_EQ(codeOf(call("decompress", {"_doc/missing.zip", "_doc/t", "u"})), 4);
  // The archive is junk here as well, yet the answer is 5 and not 4: the target's location takes
  // precedence over the archive's content.
  EXPECT_EQ(codeOf(call("decompress", {"_doc/junk.zip", "_www/t", "u"})), 5);
  EXPECT_EQ(codeOf(call("decompress", {"", "_doc/t", "u"})), -1);
}

// ---- pictures -------------------------------------------------------------------------

TEST_F(ZPZipTest, HalfTheWidthScalesTheHeightAlike) {
  // Only the width is given, so the height follows the same ratio: 800 * 500 / 1000 = 400. The
  // "out" folder does not exist beforehand.
  auto answer = compressImage({{"src", picture()}, {"width", "500px"}, {"dst", "_doc/out/half.jpg"}});
  ASSERT_EQ(answer["status"], 1) << answer.dump();
  const auto& message = answer["message"];
  EXPECT_EQ(message["path"], "file://" + doc("out/half.jpg"));
  EXPECT_EQ(message["w"], 500);
  EXPECT_EQ(message["h"], 400);
  EXPECT_EQ(message["size"], static_cast<int64_t>(fs::file_size(doc("out/half.jpg"))));
  EXPECT_EQ(sizeOfPicture(doc("out/half.jpg")), "500x400");
}

TEST_F(ZPZipTest, RotationAndFormat) {
  const std::string src = picture("in.jpg", 1000, 800, "jpg");
  struct Case {
    json options;
    std::string size;
    std::string format;  // the first bytes' format
  };
  // An angle of 45 leaves the size alone, while 90 swaps the sides. Scaling comes before turning:
  // width 100 makes 100x80, which 270 degrees turns into 80x100; the other order would give
  // 100x125. A height of "50%" is 400 of 800, so the width becomes 500. Numbers may arrive as
  // text, and "JPEG" ends up as the extension jpg.
  const std::vector<Case> cases = {
      {{{"rotate", 45}}, "1000x800", "jpg"},
      {{{"rotate", 90}}, "800x1000", "jpg"},
      {{{"rotate", "270"}, {"width", 100}}, "80x100", "jpg"},
      {{{"format", "png"}}, "1000x800", "png"},
      {{{"format", "JPEG"}, {"height", "50%"}}, "500x400", "jpg"},
  };
  for (const auto& c : cases) {
    json options = c.options;
    options["src"] = src;
    auto answer = compressImage(options);
    ASSERT_EQ(answer["status"], 1) << answer.dump();
    const std::string path = answeredPath(answer);
    EXPECT_EQ(sizeOfPicture(path), c.size) << options.dump();
    EXPECT_EQ(std::to_string(answer["message"]["w"].get<int>()) + "x" + std::to_string(answer["message"]["h"].get<int>()), c.size);
    EXPECT_EQ(fs::path(path).extension().string(), "." + c.format);
    // With no "dst" the output gets a generated name. Comparing rfind(prefix, 0) with 0 is a
    // starts-with test.
    EXPECT_EQ(fs::path(path).filename().string().rfind("compressImg_", 0), 0u);
  }
}

TEST_F(ZPZipTest, QualityChangesTheJpeg) {
  const std::string src = picture("in.jpg", 1000, 800, "jpg");
  auto worst = compressImage({{"src", src}, {"quality", 0}});
  // A quality of 250 is accepted, not refused, and must give a larger file than 0 from the same
  // source.
  auto best = compressImage({{"src", src}, {"quality", 250}});
  ASSERT_EQ(worst["status"], 1);
  ASSERT_EQ(best["status"], 1);
  EXPECT_LT(worst["message"]["size"].get<int64_t>(), best["message"]["size"].get<int64_t>());
  EXPECT_EQ(sizeOfPicture(answeredPath(worst)), "1000x800");
}

TEST_F(ZPZipTest, ClipsOnTheTurnedPicture) {
  const std::string src = picture();
  // The clip is cut at the picture's edge: from left 900 only 100 of the requested 500 columns
  // remain. The omitted height runs to the bottom, giving 800.
  auto inside = compressImage({{"src", src}, {"clip", {{"left", 900}, {"top", 0}, {"width", 500}}}});
  ASSERT_EQ(inside["status"], 1);
  EXPECT_EQ(sizeOfPicture(answeredPath(inside)), "100x800");
  // 90 degrees first: the picture is 800 wide, so left 850 is outside.
  auto turned = compressImage({{"src", src}, {"rotate", 90}, {"clip", {{"left", 850}, {"top", 0}}}});
  EXPECT_EQ(codeOf(turned), 9);
}

TEST_F(ZPZipTest, PictureErrors) {
  const std::string src = picture();
  const std::string gif = picture("in.gif", 20, 20, "gif");
  writeText(doc("not-a-picture.png"), "text");
  writeText(doc("taken.jpg"), "keep");
  fs::create_directories(doc("folder.png"));
  struct Case {
    json options;
    int64_t code;
  };
  // A left of 1000 on a 1000-wide picture is already outside, since the last column is 999. An
  // overwrite of 0 does not permit replacing the file. A missing file, a folder and undecodable
  // bytes all give -4, whereas leaving out "src" gives -1.
  const std::vector<Case> cases = {
      {{{"src", src}, {"clip", {{"left", 1000}, {"top", 0}}}}, 9},
      {{{"src", gif}, {"format", "png"}}, 3},
      {{{"src", "_doc/missing.png"}, {"format", "bmp"}}, -1},  // refused before anything is read
      {{{"src", src}, {"format", 1}}, -1},
      {{{"src", src}, {"dst", "_doc/taken.jpg"}}, 1},
      {{{"src", src}, {"dst", "_doc/taken.jpg"}, {"overwrite", 0}}, 1},
      {{{"src", src}, {"dst", "_www/x.jpg"}}, 5},
      {{{"src", "_doc/missing.png"}}, -4},
      {{{"src", "_doc/folder.png"}}, -4},
      {{{"src", "_doc/not-a-picture.png"}}, -4},
      {{{"dst", "_doc/x.jpg"}}, -1},
      {{{"src", src}, {"width", 70000}}, -99},
  };
  for (const auto& c : cases) {
    auto answer = compressImage(c.options);
    EXPECT_EQ(codeOf(answer), c.code) << c.options.dump();
    if (c.code == 9) {
      EXPECT_EQ(answer["message"]["message"], "The left or top parameter of the clip area is wrong");
    }
  }
  // Two cases aimed at this file, so its text proves that a refused overwrite changes nothing.
  EXPECT_EQ(readText(doc("taken.jpg")), "keep");
  // Failed compressions leave no half-made outputs behind.
  for (const auto& entry : fs::directory_iterator(doc("")))
    EXPECT_NE(entry.path().filename().string().rfind("compressImg_", 0), 0u) << entry.path();
}

TEST_F(ZPZipTest, OverwriteReplacesAnExistingOutput) {
  writeText(doc("taken.png"), "old");
  auto answer = compressImage({{"src", picture()}, {"dst", "_doc/taken.png"}, {"overwrite", true}, {"width", 10}});
  ASSERT_EQ(answer["status"], 1) << answer.dump();
  EXPECT_EQ(answeredPath(answer), doc("taken.png"));
  // The old content was text, so a decodable 10x8 picture shows it was really replaced; 800 * 10 /
  // 1000 = 8.
  EXPECT_EQ(sizeOfPicture(doc("taken.png")), "10x8");
}

TEST_F(ZPZipTest, LargePicturesAreWorkedAtTheWorkingWidth) {
  auto answer = compressImage({{"src", picture("wide.jpg", 5000, 200, "jpg")}});
  ASSERT_EQ(answer["status"], 1) << answer.dump();
  // No size was requested, yet 5000 shrinks to 4096. The height is left unchecked: 200 * 4096 /
  // 5000 is 163.84, so its value depends on rounding.
  EXPECT_EQ(answer["message"]["w"], 4096);
}

// ---- videos ---------------------------------------------------------------------------

TEST_F(ZPZipTest, LowQualityVideoHasThePresetsRateSizeAndBitRate) {
  // 60 frames at 30 per second make a 2 second clip. The output keeps that length at 25 per
  // second, hence the 50 frames expected below.
  ASSERT_TRUE(VNTestMedia::writeClip(doc("clip.mp4"), 640, 360, 30, 60, true));
  auto answer = call("compressVideo", json::array({{{"src", "_doc/clip.mp4"}, {"quality", "low"}}, "v"}));
  ASSERT_EQ(answer["status"], 1) << answer.dump();
  const std::string path = answer["message"]["tempFilePath"];
  EXPECT_EQ(fs::path(path).parent_path().string(), NSHomeDirectory() + "/tmp");
  EXPECT_EQ(fs::path(path).filename().string().rfind("compressVideo_", 0), 0u);
  EXPECT_EQ(answer["message"]["size"], static_cast<int64_t>(fs::file_size(path)));

  auto played = VNTestMedia::play(path);
  ASSERT_TRUE(played.ok);
  EXPECT_EQ(played.width, 192);   // 0.3 of 640
  EXPECT_EQ(played.height, 108);  // 0.3 of 360
  EXPECT_NEAR(played.frameRate, 25, 0.01);
  EXPECT_EQ(played.frames, 50);
  EXPECT_NEAR(played.duration, 2.0, 0.05);
  // An encoder only approaches its target rate, so anything from 1125000 to 1875000 passes.
  EXPECT_NEAR(played.videoBitRate, 1500000, 1500000 * 0.25);
  EXPECT_TRUE(played.hasAudio);
}

TEST_F(ZPZipTest, PresetsAreExactTextElseFpsAndResolution) {
  ASSERT_TRUE(VNTestMedia::writeClip(doc("clip.mp4"), 320, 240, 30, 30, false));
  struct Case {
    json options;
    int width, height;
    double fps;
  };
  // "LOW" matches no preset, so fps and resolution apply: half of 320x240 at 10. "medium" matches
  // and its 30 beats the given fps. "High" matches nothing and brings no other options, so the
  // defaults apply: 0.8 of each side and 48 frames per second. Zeros select the same defaults.
  const std::vector<Case> cases = {
      {{{"quality", "LOW"}, {"fps", 10}, {"resolution", 0.5}}, 160, 120, 10},
      {{{"quality", "medium"}, {"fps", 10}}, 160, 120, 30},
      {{{"quality", "High"}}, 256, 192, 48},
      {{{"fps", 0}, {"resolution", 0}}, 256, 192, 48},
  };
  for (const auto& c : cases) {
    json options = c.options;
    options["src"] = "_doc/clip.mp4";
    auto answer = call("compressVideo", json::array({options, "v"}));
    ASSERT_EQ(answer["status"], 1) << answer.dump();
    auto played = VNTestMedia::play(answer["message"]["tempFilePath"]);
    EXPECT_EQ(played.width, c.width) << options.dump();
    EXPECT_EQ(played.height, c.height) << options.dump();
    EXPECT_NEAR(played.frameRate, c.fps, 0.01) << options.dump();
    // Changing the frame rate must not change the playing time: 30 frames at 30 per second stay
    // one second long.
    EXPECT_NEAR(played.duration, 1.0, 0.05) << options.dump();
  }
}

TEST_F(ZPZipTest, VideoOutputsNeverShareAName) {
  ASSERT_TRUE(VNTestMedia::writeClip(doc("clip.mp4"), 160, 120, 10, 10, false));
  const json options = {{"src", "_doc/clip.mp4"}, {"quality", "low"}};
  // Both calls see the same time: the second still gets its own file.
  auto answers = callAll("compressVideo", json::array({options, "a"}));
  auto more = callAll("compressVideo", json::array({options, "b"}));
  // Each call must answer exactly once; this also guards the indexing below.
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(more.size(), 1u);
  EXPECT_NE(answers[0]["message"]["tempFilePath"], more[0]["message"]["tempFilePath"]);

  // A "filename" ending in a slash names a folder, and the file name is generated inside it. Its
  // prefix differs from the one used in the temporary folder.
  auto named = call("compressVideo", json::array({{{"src", "_doc/clip.mp4"}, {"filename", "_doc/videos/"}}, "c"}));
  ASSERT_EQ(named["status"], 1) << named.dump();
  const std::string path = named["message"]["tempFilePath"];
  EXPECT_EQ(fs::path(path).parent_path().string(), doc("videos"));
  EXPECT_EQ(fs::path(path).filename().string().rfind("compress_video_", 0), 0u);
  EXPECT_EQ(fs::path(path).extension().string(), ".mp4");
}

TEST_F(ZPZipTest, VideoErrors) {
  writeText(doc("not-a-video.mp4"), "text");
  ASSERT_TRUE(VNTestMedia::writeClip(doc("clip.mp4"), 160, 120, 10, 10, false));
  struct Case {
    json options;
    int64_t code;
  };
  // A source that is absent, not text or a folder gives -4; a readable file that is no video gives
  // 3. A negative fps also gives 3, unlike 0, which selects the default.
  const std::vector<Case> cases = {
      {{{"src", "_doc/missing.mp4"}}, -4},
      {{{"src", 12}}, -4},
      {json::object(), -4},
      {{{"src", "_doc"}}, -4},
      {{{"src", "_doc/not-a-video.mp4"}}, 3},
      {{{"src", "_doc/clip.mp4"}, {"filename", "_www/v.mp4"}}, 5},
      {{{"src", "_doc/clip.mp4"}, {"fps", -5}}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(codeOf(call("compressVideo", json::array({c.options, "v"}))), c.code) << c.options.dump();
  // A failed compression leaves no file in the temporary folder.
  if (fs::exists(NSHomeDirectory() + "/tmp")) {
    // Iterating a folder that does not exist throws, and failed calls need not have created it,
    // hence the check above.
    for (const auto& entry : fs::directory_iterator(NSHomeDirectory() + "/tmp"))
      EXPECT_NE(entry.path().filename().string().rfind("compressVideo_", 0), 0u) << entry.path();
  }
}
