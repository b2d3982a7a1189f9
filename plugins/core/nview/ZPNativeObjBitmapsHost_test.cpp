// Bitmaps through the host: the app binary on the sample bundle, fed page calls as JSON
// lines, printing what the page receives.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/ClaimedPicture.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Builds one input line for page p1. The "sync" key is added only on request: a synchronous call
// prints its return value under "sync", while the others answer through a callback id carried
// inside args, or print nothing.
json bitmapCall(const std::string& action, const json& args, bool sync = false) {
  json line = {{"page", "p1"}, {"feature", "NativeObj"}, {"action", action}, {"args", args}};
  if (sync) line["sync"] = true;
  return line;
}

// Status 2 marks a failed callback and carries code and text together. With keepCallback false the
// page can drop the callback after this one answer.
json error(const std::string& id, int64_t code, const std::string& text) {
  return {{"page", "p1"}, {"callback", id}, {"status", 2}, {"message", {{"code", code}, {"message", text}}},
          {"keepCallback", false}};
}

// The success counterpart, with status 1. The message is the bare payload: 0 for a load or
// capture, an object for a save.
json success(const std::string& id, const json& message) {
  return {{"page", "p1"}, {"callback", id}, {"status", 1}, {"message", message}, {"keepCallback", false}};
}

std::string picturePNG64() {
  std::vector<uint8_t> px;
  // The channel values stay within a byte: x * 16 ends at 240, y * 20 at 220 and x * y at 165, so
  // nothing wraps and neighbouring pixels differ. The 16 by 12 size returns as "w" and "h" in the
  // save answer.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) px.insert(px.end(), {uint8_t(x * 16), uint8_t(y * 20), uint8_t(x * y), 255});
  return NSStringEncoding::base64EncodedString(CGImage::withPixels(16, 12, px)->pngData());
}

// Gives an empty string when "sync" is absent or null, so a call without a result fails the later
// comparison instead of throwing.
std::string syncText(const json& line) { return line.value("sync", json()).is_string() ? line["sync"].get<std::string>() : ""; }
// A synchronous result is JSON text inside a JSON string, so it is parsed a second time.
// Exceptions are off, and text that does not parse becomes an empty string.
std::string exported(const json& line) {
  auto value = json::parse(syncText(line), nullptr, false);
  return value.is_string() ? value.get<std::string>() : "";
}
}  // namespace

TEST(ZPNativeObjBitmapsHost, SaveExportRecycleAndCaptureThroughTheHost) {
  TempDir sandbox;
  const std::string png64 = picturePNG64();
  const std::string hello = NSStringEncoding::base64EncodedString({'h', 'i', '!'});
  // The order matters, because the checks below read the output by position. Of these 21 lines six
  // print nothing: the two "Bitmap" calls, the recycle, the two window calls and "advance". That
  // leaves 15 printed lines, with the synchronous answers at 8, 9, 11, 13 and 14.
  auto printed = runHostJSON(sandbox.path(), {
      bitmapCall("Bitmap", {"b1", "first", nullptr}),
      bitmapCall("loadBase64Data", {"b1", "data:image/png;base64," + png64, "l1"}),
      bitmapCall("loadBase64Data", {"b1", "data:image/png," + png64, "l2"}),
      bitmapCall("loadBase64Data", {"b1", hello, "l3"}),
      bitmapCall("loadBase64Data", {"nope", png64, "l4"}),
      bitmapCall("load", {"nope", "_doc/x.png", "l5"}),
      bitmapCall("save", {"b1", "_doc/q.jpg", {{"quality", 5}}, "s1"}),
      bitmapCall("save", {"b1", "_doc/q.jpg", {{"quality", 80}}, "s2"}),
      bitmapCall("save", {"b1", "_doc/p.png", json::object(), "s3"}),
      bitmapCall("toBase64Data", {"b1"}, true),
      bitmapCall("bitmapRecycle", {"b1"}),
      bitmapCall("toBase64Data", {"b1"}, true),
      bitmapCall("load", {"b1", "_doc/p.png", "l6"}),
      bitmapCall("toBase64Data", {"b1"}, true),
      bitmapCall("Bitmap", {"c1", nullptr, nullptr}),
      // A window on screen to capture.
      {{"page", "p1"}, {"feature", "UI"}, {"action", "NWindow"}, {"args", {"w1", {"", json::object()}}}},
      {{"page", "p1"}, {"feature", "UI"}, {"action", "show"}, {"args", {"w1", {"none", 0}}}},
      {{"advance", 1}},
      bitmapCall("captureWebview", {"c1", "w1", "c1", json::object()}),
      bitmapCall("toBase64Data", {"c1"}, true),
      bitmapCall("getItems", json::array(), true),
  });
  // Asserted rather than expected, because the lines below index up to printed[14].
  ASSERT_EQ(printed.size(), 15u);
  EXPECT_EQ(printed[0], success("l1", 0));
  // The text is valid Base64 but its prefix lacks ";base64", which is enough for code 9.
  EXPECT_EQ(printed[1], error("l2", 9, "Not 'DataUrl' data"));
  // "hi!" decodes as Base64, so the refusal comes one step later, when the bytes turn out to be no
  // picture.
  EXPECT_EQ(printed[2], error("l3", 10, "Unsupported image data"));
  EXPECT_EQ(printed[3], error("l4", 13, "The specified bitmap object was not found"));
  EXPECT_EQ(printed[4], error("l5", 13, "The specified bitmap object was not found"));

  const std::string docs = sandbox.path() + "/Library/apps/VXSample/doc";
  // A file that was not written becomes an empty vector, so the next assertion stops the test
  // before jpeg[0] is read.
  const auto jpeg = readFileBytes(docs + "/q.jpg").value_or(std::vector<uint8_t>{});
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(printed[5], success("s1", {{"path", "file://" + docs + "/q.jpg"}, {"w", 16}, {"h", 12}, {"size", jpeg.size()}}));
  EXPECT_EQ(printed[6]["message"]["code"], 1);  // no "overwrite": the first file stays
  // The second save asked for quality 80. Unchanged bytes show that it was refused before anything
  // was written.
  EXPECT_EQ(readFileBytes(docs + "/q.jpg"), jpeg);
  EXPECT_EQ(printed[7]["status"], 1);
  EXPECT_EQ(readFileBytes(docs + "/p.png").value_or(std::vector<uint8_t>{0})[0], 0x89);

  // Loaded from Base64 the bitmap exports JPEG; after recycling it reloads the same picture
  // from the file it was saved to; loaded from a PNG file it exports PNG.
  const std::string before = exported(printed[8]);
  EXPECT_EQ(before.rfind("data:image/jpeg;base64,", 0), 0u) << before.substr(0, 30);
  // The last successful save was p.png, which is lossless, so the reloaded pixels give the same
  // JPEG text. It also shows that the export kind stays JPEG although the backing file is a PNG.
  EXPECT_EQ(exported(printed[9]), before);
  EXPECT_EQ(printed[10], success("l6", 0));
  EXPECT_EQ(exported(printed[11]).rfind("data:image/png;base64,", 0), 0u);

  EXPECT_EQ(printed[12], success("c1", 0));
  EXPECT_EQ(exported(printed[13]).rfind("data:image/jpeg;base64,", 0), 0u);
  // Both bitmaps are listed in the order they were made. The second was made without a name, so
  // its "id" is null, not an empty string.
  EXPECT_EQ(json::parse(syncText(printed[14])),
            json::parse(R"([{"__id__":"b1","id":"first"},{"__id__":"c1","id":null}])"));
}

TEST(ZPNativeObjBitmapsHost, BitmapsReadOnlyWhatPagesMayReadAndNoOversizedPictures) {
  TempDir work;
  // The sandbox is a subfolder of the temporary folder, which leaves room beside it for files that
  // lie outside the sandbox but are still removed with the test.
  const std::string sandbox = work.file("box");
  std::vector<uint8_t> png;
  {
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    png = CGImage::withPixels(4, 4, px)->pngData();
  }
  // The outside file holds a real PNG, so a load that fails does so because of its path and not
  // its contents.
  OutsidePaths outside(work.path(), sandbox, "secret.png", std::string(png.begin(), png.end()));
  ASSERT_TRUE(writeFileAtomically(sandbox + "/Documents/in.png", png.data(), png.size()));
  // The header claims 10,000,000,000 pixels, about 40 GB at four bytes each. The 20000 by 20000
  // one below claims 400,000,000 pixels, about 1.6 GB.
  const auto claimed = pngClaimingSize(100000, 100000);
  ASSERT_TRUE(writeFileAtomically(sandbox + "/Documents/huge.png", claimed.data(), claimed.size()));
  const auto huge = pngClaimingSize(20000, 20000);
  std::vector<json> calls;
  int n = 0;
  // Each path gets its own pair of bitmaps, "b0" and "m0" for the first, so one result cannot hide
  // another. Of the four calls per path the load and the export print a line, and the two "Bitmap"
  // calls do not.
  for (const auto& path : outside.pagePaths()) {
    const std::string at = std::to_string(n++);
    calls.push_back(bitmapCall("Bitmap", {"b" + at, nullptr, nullptr}));
    calls.push_back(bitmapCall("load", {"b" + at, path, "l" + at}));
    // Made on a path: nothing is recorded, so nothing can be exported.
    calls.push_back(bitmapCall("Bitmap", {"m" + at, nullptr, path}));
    calls.push_back(bitmapCall("toBase64Data", {"m" + at}, true));
  }
  calls.push_back(bitmapCall("Bitmap", {"in", nullptr, nullptr}));
  calls.push_back(bitmapCall("load", {"in", "_documents/in.png", "inside"}));
  calls.push_back(bitmapCall("load", {"in", "_documents/huge.png", "hugeFile"}));
  calls.push_back(bitmapCall("loadBase64Data", {"in", NSStringEncoding::base64EncodedString(huge), "hugeData"}));

  auto printed = runHostJSON(sandbox, calls);
  // Two lines for each path plus the three calls on "in". With 5 paths that would be 13 lines, and
  // the last three would start at index 10.
  ASSERT_EQ(printed.size(), size_t(n) * 2 + 3) << json(printed).dump();
  for (int i = 0; i < n; ++i) {
    const std::string at = std::to_string(i);
    // A path the page may not read answers -1, which differs from the -4 of a file that cannot be
    // loaded.
    EXPECT_EQ(printed[size_t(i) * 2], error("l" + at, -1, "Unknown error (-1)")) << outside.pagePaths()[size_t(i)];
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(printed[size_t(i) * 2 + 1], (json{{"page", "p1"}, {"sync", nullptr}})) << outside.pagePaths()[size_t(i)];
  }
  EXPECT_EQ(printed[size_t(n) * 2], success("inside", 0));
  EXPECT_EQ(printed[size_t(n) * 2 + 1], error("hugeFile", 10, "Unsupported image data"));
  EXPECT_EQ(printed[size_t(n) * 2 + 2], error("hugeData", 10, "Unsupported image data"));
}

// A folder, a fifo or an unreadable file to load is no file: -4 at once; a bitmap made on one
// has no picture to export; and the app answers the next line.
TEST(ZPNativeObjBitmapsHost, FoldersFifosAndUnreadableFilesDoNotLoad) {
  TempDir sandbox;
  const std::string docs = sandbox.file("Documents");
  fs::create_directories(docs);
  const auto png = CGImage::withPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 200))->pngData();
  ASSERT_TRUE(writeFileAtomically(docs + "/in.png", png.data(), png.size()));
  // Root can read a file whatever its mode, so the unreadable case proves something only if the
  // app can run without that override.
  const bool strict = SpecialFiles::hostCanRunWithoutReadOverride();
  // The two lists grow together: a call that prints a line adds its expected answer, and "Bitmap"
  // adds none.
  std::vector<json> calls = {bitmapCall("Bitmap", {"b1", nullptr, nullptr})}, expected;
  for (auto kind : SpecialFiles::all()) {
    if (kind == SpecialFile::Unreadable && !strict) continue;  // skipped below
    const std::string name = SpecialFiles::name(kind);
    // The helper is given real PNG bytes, so the kind of file, not bad picture data, has to
    // explain a failure.
    ASSERT_TRUE(SpecialFiles::make(docs + "/" + name + ".png", kind, png));
    calls.push_back(bitmapCall("load", {"b1", "_documents/" + name + ".png", name}));
    expected.push_back(error(name, -4, "Unknown error (-4)"));
    calls.push_back(bitmapCall("Bitmap", {"made-" + name, nullptr, "_documents/" + name + ".png"}));
    calls.push_back(bitmapCall("toBase64Data", {"made-" + name}, true));
    expected.push_back({{"page", "p1"}, {"sync", nullptr}});
  }
  // Opening a fifo for reading normally blocks until a writer appears. An app stuck on one would
  // not get as far as this ordinary load.
  calls.push_back(bitmapCall("load", {"b1", "_documents/in.png", "next"}));
  expected.push_back(success("next", 0));
  // Comparing the whole lists checks count and order as well as contents.
  EXPECT_EQ(runHostJSON(sandbox.path(), calls, {}, true), expected);
  // Skipping comes last so the other kinds have been checked by then. A failed expectation above
  // still makes the test fail.
  if (!strict) GTEST_SKIP() << "the unreadable row: root's read override cannot be dropped for the app here";
}
