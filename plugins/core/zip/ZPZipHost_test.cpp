// The zip feature through the host: the app binary on the sample bundle, fed page calls as
// JSON lines, printing what the page receives.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/media/VNImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/FileUtil.h"
#include "platform/testing/ClaimedPicture.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Runs the app on `sandbox` with `calls`; answers the printed lines as JSON.
std::vector<json> runApp(const std::string& sandbox, const std::vector<json>& calls) {
  // One line per call, in order. A printed line that is no JSON becomes a discarded value instead
  // of throwing, so the lines after it keep their positions.
  std::vector<std::string> lines;
  for (const auto& call : calls) lines.push_back(call.dump());
  auto run = runHost(sandbox, lines);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<json> printed;
  for (const auto& line : run.lines) printed.push_back(json::parse(line, nullptr, false));
  return printed;
}

json zipCall(const std::string& action, const json& args) {
  return {{"page", "p1"}, {"feature", "Zip"}, {"action", action}, {"args", args}};
}

// Compared as a whole object, so a field too many or too few fails as well as a wrong value.
json callback(const std::string& id, int status, const json& message) {
  return {{"page", "p1"}, {"callback", id}, {"status", status}, {"message", message}, {"keepCallback", false}};
}

json error(const std::string& id, int64_t code, const std::string& text) {
  return callback(id, 2, {{"code", code}, {"message", text}});
}

// The marker keeps an absent file apart from an empty one in a failure message.
std::string text(const std::string& path) {
  auto bytes = readFileBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(missing)";
}
}  // namespace

// All calls share one run and one sandbox, and later ones build on earlier ones: z1 makes the
// archive that z2 finds in its way and u1 unpacks.
TEST(ZPZipHost, ZipUnzipPicturesAndVideosThroughTheHost) {
  TempDir sandbox;
  const std::string docs = sandbox.file("Documents");
  fs::create_directories(docs + "/src/sub");
  std::ofstream(docs + "/src/a.txt") << "alpha";
  std::ofstream(docs + "/src/sub/b.txt") << "beta";
  // The second entry climbs out of the target folder; the first is harmless and shows what happens
  // to the rest of such an archive.
  ASSERT_TRUE(VNTestMedia::writeArchive(docs + "/evil.zip", {{"ok.txt", "ok"}, {"../evil.txt", "evil"}}));
  ASSERT_TRUE(VNTestMedia::writePicture(docs + "/in.png", 1000, 800, "png"));
  // 60 frames at 30 a second make the 2 seconds expected at the end.
  ASSERT_TRUE(VNTestMedia::writeClip(docs + "/clip.mp4", 640, 360, 30, 60, true));

  auto printed = runApp(sandbox.path(), {
      zipCall("compress", {"_documents/src", "_documents/src.zip", "z1"}),
      zipCall("compress", {"_documents/src", "_documents/src.zip", "z2"}),
      zipCall("compress", {"_documents/src", "_www/src.zip", "z3"}),
      zipCall("decompress", {"_documents/src.zip", "_documents/back", "u1"}),
      zipCall("decompress", {"_documents/evil.zip", "_documents/target", "u2"}),
      zipCall("compressImage", {{{"src", "_documents/in.png"}, {"width", "500px"}, {"dst", "_documents/half.png"}}, "i1"}),
      zipCall("compressImage", {{{"src", "_documents/in.png"}, {"format", "bmp"}}, "i2"}),
      zipCall("compressImage", {{{"src", "_documents/in.png"}, {"clip", {{"left", 1000}, {"top", 0}}}}, "i3"}),
      zipCall("compressVideo", {{{"src", "_documents/clip.mp4"}, {"quality", "low"}}, "v1"}),
  });

  // Stops here when the count is wrong, since the checks below index up to 8.
  ASSERT_EQ(printed.size(), 9u);
  EXPECT_EQ(printed[0], callback("z1", 1, nullptr));
  EXPECT_EQ(printed[1]["message"]["code"], 1);
  // The page's own bundle can be read but not written, so _www as a target is refused.
  EXPECT_EQ(printed[2]["message"]["code"], 5);
  EXPECT_EQ(printed[3], callback("u1", 1, 0));
  EXPECT_EQ(text(docs + "/back/a.txt"), "alpha");
  EXPECT_EQ(text(docs + "/back/sub/b.txt"), "beta");
  // The archive fails as a whole: neither the climbing entry nor the harmless one before it is
  // left on disk.
  EXPECT_EQ(printed[4]["message"]["code"], 4);
  EXPECT_FALSE(fs::exists(docs + "/evil.txt"));
  EXPECT_FALSE(fs::exists(docs + "/target/ok.txt"));

  const std::string half = docs + "/half.png";
  // The reported size is held against the real file. If there is none, -1 makes the comparison
  // fail where file_size would throw.
  EXPECT_EQ(printed[5], callback("i1", 1, {{"path", "file://" + half}, {"w", 500}, {"h", 400},
                                           {"size", fs::exists(half) ? static_cast<int64_t>(fs::file_size(half)) : -1}}));
  // Decoded again, because the answer alone would not prove that the file holds a picture of that
  // width.
  auto picture = VNImage::imageWithData(readFileBytes(half).value_or(std::vector<uint8_t>{}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 500);
  EXPECT_EQ(printed[6]["message"]["code"], -1);
  // The picture is 1000 wide, so its last column is 999 and a clip starting at 1000 lies outside.
  EXPECT_EQ(printed[7], error("i3", 9, "The left or top parameter of the clip area is wrong"));

  // An error answer has no tempFilePath to read, so the test ends here and prints what came.
  ASSERT_EQ(printed[8]["status"], 1) << printed[8].dump();
  const std::string video = printed[8]["message"]["tempFilePath"];
  // Without a filename the video goes to the sandbox's tmp folder.
  EXPECT_EQ(fs::path(video).parent_path().string(), sandbox.file("tmp"));
  EXPECT_EQ(printed[8]["message"]["size"], static_cast<int64_t>(fs::file_size(video)));
  auto played = VNTestMedia::play(video);
  // "low" is a factor of 0.3 and 25 frames a second: 640 * 0.3 = 192 and 360 * 0.3 = 108. The
  // length stays that of the source.
  EXPECT_EQ(played.width, 192);
  EXPECT_EQ(played.height, 108);
  EXPECT_NEAR(played.frameRate, 25, 0.01);
  EXPECT_NEAR(played.duration, 2.0, 0.05);
}

// The file feature's information and the zip feature's compressor read a video's facts the
// same way: a portrait clip keeps its turn, size and length through a compression that
// keeps the size and frame rate.
TEST(ZPZipHost, ACompressedPortraitVideoReportsTheSourcesFacts) {
  TempDir sandbox;
  const std::string docs = sandbox.file("Documents");
  fs::create_directories(docs);
  VideoFixture portrait;
  portrait.width = 64, portrait.height = 48, portrait.frames = 30, portrait.fps = 25;  // 1.2 s
  // The matrix sends (x, y) to (48 - y, x), so the stored 64x48 frame is shown as 48 wide and 64
  // high; the 48 moves it back to positive positions.
  portrait.transform = {0, 1, -1, 0, 48, 0};                                          // turned by 90 degrees
  ASSERT_TRUE(MediaFixtures::writeVideo(docs + "/portrait.mp4", portrait));

  // Frame rate and factor are both given, as the defaults of 48 and 0.8 would change the very
  // facts compared below.
  auto compressed = runApp(sandbox.path(), {zipCall("compressVideo", {{{"src", "_documents/portrait.mp4"},
                                                                       {"fps", 25},
                                                                       {"resolution", 1},
                                                                       {"filename", "_documents/out.mp4"}},
                                                                      "v1"})});
  ASSERT_EQ(compressed.size(), 1u);
  ASSERT_EQ(compressed[0]["status"], 1) << compressed[0].dump();

  // This action takes the callback id first and its options second, the reverse of the zip calls.
  auto infoCall = [](const std::string& id, const std::string& path) {
    return json{{"page", "p1"}, {"feature", "File"}, {"action", "getVideoInfo"}, {"args", {id, {{"filePath", path}}}}};
  };
  // A second run, because the output's path is known only from the first answer. The files stay in
  // the sandbox between the two.
  auto infos = runApp(sandbox.path(), {infoCall("source", "_documents/portrait.mp4"),
                                       infoCall("output", compressed[0]["message"]["tempFilePath"])});
  ASSERT_EQ(infos.size(), 2u);
  const json& source = infos[0]["message"];
  const json& output = infos[1]["message"];
  // The source's facts are pinned to fixed values first; otherwise two equally wrong readings
  // would pass the comparison below.
  EXPECT_EQ(source["orientation"], "right") << source.dump();
  EXPECT_EQ(source["width"], 48.0);
  EXPECT_EQ(source["height"], 64.0);
  EXPECT_EQ(source["duration"], 2.0);  // 1.2 s rounded up
  for (const char* fact : {"orientation", "width", "height", "resolution", "duration", "fps"})
    EXPECT_EQ(output[fact], source[fact]) << fact << ": " << output.dump();
}

TEST(ZPZipHost, NothingOutsideWhatPagesMayReadIsZippedUnzippedOrCompressed) {
  TempDir work;
  const std::string sandbox = work.file("box");
  // The planted file is no real picture. Had compressImage opened it, the answer would be -4, so a
  // 5 also shows that the refusal came before reading.
  OutsidePaths outside(work.path(), sandbox, "secret.png", "not really a picture");
  const std::string docs = sandbox + "/Documents";
  ASSERT_TRUE(VNTestMedia::writeArchive(docs + "/in.zip", {{"a.txt", "alpha"}}));
  std::vector<json> calls;
  std::vector<std::string> ids;
  int n = 0;
  // Every path is tried with all four actions. The counter keeps ids and outputs apart, so no call
  // fails merely because an earlier one took its name.
  for (const auto& path : outside.pagePaths()) {
    const std::string at = std::to_string(n++);
    calls.push_back(zipCall("compress", {path, "_documents/out" + at + ".zip", "z" + at}));
    calls.push_back(zipCall("decompress", {path, "_documents/x" + at, "u" + at}));
    calls.push_back(zipCall("compressImage", {{{"src", path}, {"dst", "_documents/i" + at + ".png"}}, "i" + at}));
    calls.push_back(zipCall("compressVideo", {{{"src", path}}, "v" + at}));
    // Pushed in the order of the calls above, since answers are matched to ids by position.
    for (const char* kind : {"z", "u", "i", "v"}) ids.push_back(kind + at);
  }
  // Nor unpacked through a link that leads outside.
  calls.push_back(zipCall("decompress", {"_documents/in.zip", "_documents/planted/unzipped", "through"}));
  ids.push_back("through");
  // Inside, all goes on as before.
  calls.push_back(zipCall("decompress", {"_documents/in.zip", "_documents/back", "inside"}));

  auto printed = runApp(sandbox, calls);
  // The extra one is the final call, which is meant to succeed and has no entry in the ids.
  ASSERT_EQ(printed.size(), ids.size() + 1);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(printed[i]["callback"], ids[i]);
    // The same code for each path, so the answer does not tell a page whether anything is there.
    EXPECT_EQ(printed[i]["message"]["code"], 5) << calls[i].dump();
  }
  EXPECT_EQ(printed.back(), callback("inside", 1, 0));
  EXPECT_EQ(text(docs + "/back/a.txt"), "alpha");
  // Counts the entries of the outside folder: just the planted file, so nothing was unpacked or
  // written next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.file("outside")), fs::directory_iterator()), 1);
  for (int i = 0; i < n; ++i) EXPECT_FALSE(fs::exists(docs + "/out" + std::to_string(i) + ".zip"));
}

TEST(ZPZipHost, ArchivesAndPicturesLargerThanTheLimitsAreRefusedBeforeTheWork) {
  TempDir work;
  // A limit of 1,000,000 unpacked bytes lets the first entry of 1000 pass, while both together
  // come to 2,001,000.
  const std::string bundle = sampleBundleWithSettings(work.path(), {{"limits", {{"unzipBytes", 1000000}}}});
  const std::string sandbox = work.file("box"), docs = sandbox + "/Documents";
  fs::create_directories(docs);
  // Two entries: the first fits, the second takes the total past the limit.
  ASSERT_TRUE(VNTestMedia::writeArchive(docs + "/bomb.zip", {{"small.txt", std::string(1000, 'a')},
                                                             {"zeros.bin", std::string(2000000, '\0')}}));
  // Zeros pack so well that the archive stays tiny. This makes sure the refusal comes from the
  // unpacked size and not from the size of the file.
  ASSERT_LT(fs::file_size(docs + "/bomb.zip"), 10000u);
  // Only claims 100000 by 100000 pixels, so the test needs no such memory itself.
  const auto huge = pngClaimingSize(100000, 100000);
  ASSERT_TRUE(writeFileAtomically(docs + "/huge.png", huge.data(), huge.size()));
  std::vector<std::string> lines;
  for (const auto& call : {zipCall("decompress", {"_documents/bomb.zip", "_documents/bomb", "u1"}),
                           zipCall("compressImage", {{{"src", "_documents/huge.png"}}, "i1"})})
    lines.push_back(call.dump());
  // Called directly because runApp has no way to pass another bundle.
  auto run = runHost(sandbox, lines, bundle);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(json::parse(run.lines[0])["message"]["code"], 4);
  // Not even the target folder is left, though the first entry was within the limit.
  EXPECT_FALSE(fs::exists(docs + "/bomb"));
  // A picture that cannot be decoded is answered like an absent source.
  EXPECT_EQ(json::parse(run.lines[1])["message"]["code"], -4);
}

// A folder, a fifo or an unreadable file where a source was expected: each action answers its
// own error at once (a folder is a source only for zipping), and the app answers the next line.
TEST(ZPZipHost, FoldersFifosAndUnreadableFilesAreNoSources) {
  TempDir sandbox;
  const std::string docs = sandbox.file("Documents");
  fs::create_directories(docs);
  // What each unreadable file holds: a source the action would take but for its mode.
  ASSERT_TRUE(VNTestMedia::writeArchive(docs + "/good.zip", {{"a.txt", "alpha"}}));
  ASSERT_TRUE(VNTestMedia::writePicture(docs + "/good.png", 8, 8, "png"));
  ASSERT_TRUE(VNTestMedia::writeClip(docs + "/good.mp4", 64, 48, 25, 5, false));
  ASSERT_TRUE(writeFileAtomically(docs + "/good.txt", "text"));
  // Where reading cannot really be denied, as for root, an unreadable file would simply be read,
  // so those rows are left out.
  const bool strict = SpecialFiles::hostCanRunWithoutReadOverride();
  std::vector<json> calls;
  std::map<std::string, int64_t> expected;
  // Each kind of special file gets one call per action, with its name in the ids so that a wrong
  // code points at its row.
  for (auto kind : SpecialFiles::all()) {
    if (kind == SpecialFile::Unreadable && !strict) continue;  // skipped below
    const std::string name = SpecialFiles::name(kind);
    for (const char* ext : {"txt", "zip", "png", "mp4"})
      ASSERT_TRUE(SpecialFiles::make(docs + "/" + name + "." + ext, kind, *readFileBytes(docs + "/good." + ext)));
    const std::string source = "_documents/" + name;
    calls.push_back(zipCall("compress", {source + ".txt", "_documents/" + name + "-out.zip", "z-" + name}));
    calls.push_back(zipCall("decompress", {source + ".zip", "_documents/" + name + "-out", "u-" + name}));
    calls.push_back(zipCall("compressImage", {{{"src", source + ".png"}, {"dst", "_documents/" + name + "-out.png"}}, "i-" + name}));
    calls.push_back(zipCall("compressVideo", {{{"src", source + ".mp4"}}, "v-" + name}));
    expected["z-" + name] = kind == SpecialFile::Folder ? 0 : -4;  // a folder is zipped with its contents
    // Unzipping does not test its source beforehand, so every kind ends as a failed unzip.
    expected["u-" + name] = 4;
    expected["i-" + name] = -4;
    expected["v-" + name] = -4;
  }
  // A plain call at the end: it is answered only if none of the special files, a fifo above all,
  // has blocked the app.
  calls.push_back(zipCall("compress", {"_documents/good.txt", "_documents/good-out.zip", "next"}));
  expected["next"] = 0;
  std::vector<std::string> lines;
  for (const auto& call : calls) lines.push_back(call.dump());
  auto run = runHost(sandbox.path(), lines, {}, true);
  EXPECT_EQ(run.exitCode, 0);
  // Keyed by id, so the order in which background work finishes does not matter.
  std::map<std::string, int64_t> answered;
  for (const auto& line : run.lines) {
    auto printed = json::parse(line, nullptr, false);
    // Lines that are no answers, unparsable ones included, are passed over; a lost answer still
    // shows as a gap in the comparison below.
    if (!printed.contains("callback")) continue;
    answered[printed["callback"]] = printed["status"] == 1 ? 0 : printed["message"].value("code", int64_t{-1000});
  }
  // Comparing whole maps catches a wrong code, a missing answer and an unexpected one alike.
  EXPECT_EQ(answered, expected);
  // Placed last, so the other rows have been checked before the test is reported as skipped.
  if (!strict) GTEST_SKIP() << "the unreadable rows: root's read override cannot be dropped for the app here";
}
