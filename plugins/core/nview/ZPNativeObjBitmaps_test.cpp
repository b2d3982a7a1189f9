/*
 * Drives the bitmap actions inside the process and checks three things: the answered code, the
 * files in the app's document folder and the state of the bitmap object behind the id. A bitmap
 * has to be made before it is loaded, saved, captured or recycled, and a case that needs a picture
 * fills one from Base64 first, which leaves it unsaved. Saving links a bitmap to its file,
 * recycling drops the picture from memory, and the next use reads it back, so checks on memory
 * come before any access to the picture. The capture cases add a page frame on a scale 2 device,
 * where sizes are in points and files get "@2x" names.
 */
#include "plugins/core/nview/ZPNativeObj.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "plugins/core/nview/BitmapTestFixture.h"
#include "plugins/core/nview/ZPBitmapObj.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
std::string dataURL(const std::string& base64) { return "data:image/png;base64," + base64; }

// Searching backwards from position 0 can match only at the start, so a long export is not
// scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A synchronous text answer without its JSON quotes.
std::string unquoted(const std::string& text) {
  // The fixture's "(nothing)" is not JSON. It fails to parse without throwing and comes back
  // unchanged, so a failed startsWith check shows it as it is.
  auto value = json::parse(text, nullptr, false);
  return value.is_string() ? value.get<std::string>() : text;
}

class ZPNativeObjBitmapsTest : public BitmapTestFixture {
 protected:
  // A bitmap "b1" holding a 40x30 picture loaded from Base64 (not saved anywhere).
  void makeFilled(const std::string& id = "b1") {
    // The name is derived from the id, so "b1" is called "name-b1". An ASSERT in a helper leaves
    // just the helper, and the calling test goes on.
    callQuietly("Bitmap", {id, "name-" + id});
    ASSERT_EQ(codeOf(call("loadBase64Data", {id, dataURL(base64PNG(*picture(40, 30))), "l"})), 0);
  }
  // The id must exist, since the lookup is dereferenced unchecked. Asking for the image also
  // reloads a recycled bitmap, so test hasImageInMemory before calling this.
  std::shared_ptr<UIImage> imageOf(const std::string& id) { return plugin()->bitmapById(id)->imgObj(); }
};

TEST_F(ZPNativeObjBitmapsTest, QualityIsRaisedToAFifthAndCappedAtOne) {
  makeFilled();
  auto image = imageOf("b1");
  // Quality is a percentage: 5 would be 0.05 and is raised to 0.2, 80 passes as 0.8, and 150 is
  // cut to 1.0.
  struct Case {
    int quality;
    double fraction;
  } cases[] = {{5, 0.2}, {80, 0.8}, {150, 1.0}};
  for (const auto& c : cases) {
    const std::string name = "q" + std::to_string(c.quality) + ".jpg";
    auto answer = call("save", {"b1", "_doc/" + name, {{"quality", c.quality}}, "s"});
    ASSERT_EQ(codeOf(answer), 0) << answer.dump();
    // The picture is encoded again at the expected fraction and compared byte for byte, which pins
    // the exact quality used.
    EXPECT_EQ(bytes(doc(name)), UIImageJPEGRepresentation(*image, c.fraction)) << c.quality;
  }
  // The default is a half, also without options.
  call("save", {"b1", "_doc/plain.jpg", nullptr, "s"});
  EXPECT_EQ(bytes(doc("plain.jpg")), UIImageJPEGRepresentation(*image, 0.5));
  // Guards the comparisons above: if the encoder ignored its quality argument, they would all
  // pass.
  EXPECT_NE(bytes(doc("q5.jpg")), bytes(doc("q80.jpg")));
}

TEST_F(ZPNativeObjBitmapsTest, FormatComesFromTheOptionThenTheExtensionOnlyWithOptions) {
  makeFilled();
  // The first byte tells the kind written: 0x89 opens a PNG and 0xFF a JPEG. In the second row the
  // option beats the extension, so b.jpg holds a PNG. In the third, null options mean that even
  // the .png extension is not consulted.
  struct Case {
    const char* path;
    json options;
    uint8_t firstByte;
  } cases[] = {
      {"a.png", json::object(), 0x89},
      {"b.jpg", {{"format", "PNG"}}, 0x89},
      {"c.png", nullptr, 0xFF},  // no options dictionary: JPEG
      {"d.jpg", json::object(), 0xFF},
  };
  for (const auto& c : cases) {
    auto answer = call("save", {"b1", std::string("_doc/") + c.path, c.options, "s"});
    ASSERT_EQ(codeOf(answer), 0) << c.path;
    auto written = bytes(doc(c.path));
    // Stops before written[0] is read from an empty vector.
    ASSERT_FALSE(written.empty()) << c.path;
    EXPECT_EQ(written[0], c.firstByte) << c.path;
  }
}

TEST_F(ZPNativeObjBitmapsTest, SuccessAnswersThePathSizeAndBytes) {
  makeFilled();
  // The test does not create the "out" folder, so the save has to make it.
  auto answer = call("save", {"b1", "_doc/out/pic.png", json::object(), "s"});
  ASSERT_EQ(codeOf(answer), 0) << answer.dump();
  const auto written = bytes(doc("out/pic.png"));
  // "size" is the byte count of the file on disk, not of the pixels in memory. The parentheses
  // keep the macro from splitting the list at its commas.
  EXPECT_EQ(answer["message"], (json{{"path", "file://" + doc("out/pic.png")}, {"w", 40}, {"h", 30},
                                     {"size", written.size()}}));
  // The bitmap now loads from the file it was saved to.
  EXPECT_EQ(plugin()->bitmapById("b1")->autoLoadResPath(), doc("out/pic.png"));
}

TEST_F(ZPNativeObjBitmapsTest, AnExistingFileIsKeptWithoutOverwrite) {
  makeFilled();
  writeFileAtomically(doc("old.png"), "keep me");
  // No "overwrite" key, an explicit false and no options at all count the same, and each answers
  // 1.
  EXPECT_EQ(codeOf(call("save", {"b1", "_doc/old.png", json::object(), "s"})), 1);
  EXPECT_EQ(codeOf(call("save", {"b1", "_doc/old.png", {{"overwrite", false}}, "s"})), 1);
  EXPECT_EQ(codeOf(call("save", {"b1", "_doc/old.png", nullptr, "s"})), 1);
  auto kept = bytes(doc("old.png"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  // The number 1 counts as true here. The PNG first byte checked next shows that the text was
  // really replaced.
  EXPECT_EQ(codeOf(call("save", {"b1", "_doc/old.png", {{"overwrite", 1}}, "s"})), 0);
  EXPECT_EQ(bytes(doc("old.png"))[0], 0x89);
}

TEST_F(ZPNativeObjBitmapsTest, AScaledPictureGoesToItsScaledFileWhichIsNotReplaced) {
  // The "@2x" in the name makes the loaded image scale 2, so its 40 by 30 pixels become 20 by 15
  // points.
  writeFileAtomically(doc("src@2x.png"), picture(40, 30)->pngData().data(), picture(40, 30)->pngData().size());
  callQuietly("Bitmap", {"r", nullptr, nullptr});
  ASSERT_EQ(codeOf(call("load", {"r", "_doc/src@2x.png", "l"})), 0);
  ASSERT_EQ(imageOf("r")->scale(), 2);

  // The plain name is free but the file written would be the scaled one: it is kept.
  writeFileAtomically(doc("dst@2x.png"), "keep me");
  EXPECT_EQ(codeOf(call("save", {"r", "_doc/dst.png", json::object(), "s"})), 1);
  auto kept = bytes(doc("dst@2x.png"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  EXPECT_FALSE(fs::exists(doc("dst.png")));

  // A file under the plain name does not stop the scaled one being written.
  writeFileAtomically(doc("two.png"), "other");
  auto answer = call("save", {"r", "_doc/two.png", json::object(), "s"});
  ASSERT_EQ(codeOf(answer), 0) << answer.dump();
  // The answer gives the scaled name, so a page has to use this path rather than the one it passed
  // in.
  EXPECT_EQ(answer["message"]["path"], "file://" + doc("two@2x.png"));
  // Width and height are in points: 40 / 2 = 20 and 30 / 2 = 15.
  EXPECT_EQ(answer["message"]["w"], 20);
  EXPECT_EQ(answer["message"]["h"], 15);
  EXPECT_EQ(bytes(doc("two@2x.png")), UIImagePNGRepresentation(*imageOf("r")));
}

TEST_F(ZPNativeObjBitmapsTest, ClipsCutThePictureAndKeepTheBitmapsFile) {
  makeFilled();
  // A clip of the whole picture saves the whole picture.
  auto whole = call("save", {"b1", "_doc/whole.png", {{"clip", {{"left", 0}, {"top", 0}, {"width", 40}, {"height", 30}}}}, "s"});
  ASSERT_EQ(codeOf(whole), 0);
  // The same bytes as an unclipped PNG show that a clip of the full size neither shifts nor
  // rescales anything.
  EXPECT_EQ(bytes(doc("whole.png")), UIImagePNGRepresentation(*imageOf("b1")));
  // A part: left 10, top 5, half the width, 10 rows.
  auto part = call("save", {"b1", "_doc/part.png", {{"clip", {{"left", 10}, {"top", "5px"}, {"width", "50%"}, {"height", 10}}}}, "s"});
  ASSERT_EQ(codeOf(part), 0);
  auto cut = CGImage::decode(bytes(doc("part.png")), false);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->frames[0]->width(), 20);
  ASSERT_EQ(cut->frames[0]->height(), 10);
  // Opposite corners pin both the offset and the extent. The cut covers columns 10 to 29 and rows
  // 5 to 14, so its last pixel (19, 9) is (29, 14) of the whole picture.
  EXPECT_EQ(cut->frames[0]->pixelAt(0, 0), picture(40, 30)->pixelAt(10, 5));
  EXPECT_EQ(cut->frames[0]->pixelAt(19, 9), picture(40, 30)->pixelAt(29, 14));
  // "w" and "h" are the whole picture's.
  EXPECT_EQ(part["message"]["w"], 40);
  // With a clip the bitmap keeps its link and its unsaved picture: recycling writes it.
  auto bitmap = plugin()->bitmapById("b1");
  // Two saves have succeeded by now, one with a clip as large as the picture, and neither linked
  // the bitmap to its file. The presence of a clip decides, not its size.
  EXPECT_EQ(bitmap->autoLoadResPath(), std::nullopt);
  EXPECT_TRUE(bitmap->imgObjNeedBackup());
  // A clip that does not read is no clip.
  call("save", {"b1", "_doc/noclip.png", {{"clip", "all"}}, "s"});
  // A string is not a rectangle. The save goes ahead with the whole picture instead of failing.
  EXPECT_EQ(bytes(doc("noclip.png")), UIImagePNGRepresentation(*imageOf("b1")));
}

TEST_F(ZPNativeObjBitmapsTest, DecodingAnswersNineForNoBase64AndTenForNoPicture) {
  callQuietly("Bitmap", {"b1", nullptr, nullptr});
  const std::string png = base64PNG(*picture(4, 4));
  const std::string hello = NSStringEncoding::base64EncodedString({'h', 'e', 'l', 'l', 'o'});
  // Code 9 covers text that yields no bytes: a prefix without ";base64", bad characters or an
  // empty payload. Code 10 means the bytes decoded but are no picture, as with "hello". The last
  // row shows that the data URL prefix is optional.
  struct Case {
    std::string text;
    int64_t code;
  } cases[] = {
      {"data:image/png," + png, 9},
      {"data:image/png;base64,***", 9},
      {"data:image/png;base64,", 9},
      {"not base64 at all!", 9},
      {"data:image/png;base64," + hello, 10},
      {hello, 10},
      {dataURL(png), 0},
      {png, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(codeOf(call("loadBase64Data", {"b1", c.text, "l"})), c.code) << c.text;
  auto answer = call("loadBase64Data", {"b1", "data:,x", "l"});
  EXPECT_EQ(answer["message"]["message"], "Not 'DataUrl' data");
}

TEST_F(ZPNativeObjBitmapsTest, EveryActionAnswersForAnUnknownBitmap) {
  // The file to load exists, so the first row can fail only because of the unknown bitmap.
  writeFileAtomically(doc("p.png"), picture(4, 4)->pngData().data(), picture(4, 4)->pngData().size());
  struct Case {
    const char* action;
    json args;
  } cases[] = {
      {"load", {"nope", "_doc/p.png", "c"}},
      {"loadBase64Data", {"nope", base64PNG(*picture(4, 4)), "c"}},
      {"save", {"nope", "_doc/x.png", json::object(), "c"}},
      {"captureWebview", {"nope", "p1", "c", json::object()}},
  };
  for (const auto& c : cases) {
    auto answer = call(c.action, c.args);
    EXPECT_EQ(codeOf(answer), 13) << c.action;
    EXPECT_EQ(answer["message"]["message"], "The specified bitmap object was not found") << c.action;
  }
}

TEST_F(ZPNativeObjBitmapsTest, OnlyTheBitmapCodesHaveTextsOfTheirOwn) {
  struct Case {
    int64_t code;
    std::string text;  // empty: the plugin base's text
  } cases[] = {
      {9, "Not 'DataUrl' data"},
      {10, "Unsupported image data"},
      {11, "No image data"},
      {12, "Image data conversion failed"},
      {13, "The specified bitmap object was not found"},
      {-1, ""},
      {1, ""},
      {-4, ""},
      {-5, ""},
      {-99, ""},
  };
  for (const auto& c : cases) {
    // The qualified name calls the base class version directly and skips the override, which gives
    // the text that codes without their own wording must fall back to.
    const std::string expected = c.text.empty() ? plugin()->ZPPlugin::errorMsgWithCode(c.code) : c.text;
    EXPECT_EQ(plugin()->errorMsgWithCode(c.code), expected) << c.code;
  }
  callQuietly("Bitmap", {"b1", nullptr, nullptr});
  auto answer = call("load", {"b1", "_doc/missing.png", "l"});
  // The same fallback seen through a real call: a failed load carries the base text for -4.
  EXPECT_EQ(answer["message"]["message"], plugin()->ZPPlugin::errorMsgWithCode(-4));
}

TEST_F(ZPNativeObjBitmapsTest, BadSlotsAndPathsAnswerMinusOne) {
  makeFilled();
  // The rows cover an empty path or text, a number where an id or a path belongs, an absolute path
  // outside the app and a relative one that climbs out of "_doc". A numeric id answers -1, not the
  // 13 of an unknown bitmap.
  struct Case {
    const char* action;
    json args;
  } cases[] = {
      {"load", {"b1", "", "c"}},
      {"load", {7, "_doc/p.png", "c"}},
      {"loadBase64Data", {"b1", "", "c"}},
      {"save", {"b1", 3, json::object(), "c"}},
      {"save", {"b1", "/etc/vexo-bitmap.png", json::object(), "c"}},
      {"save", {"b1", "_doc/../../../../outside.png", json::object(), "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(codeOf(call(c.action, c.args)), -1) << c.action << " " << c.args.dump();
  // The answer alone would not show whether the file was written before the call was refused.
  EXPECT_FALSE(fs::exists("/etc/vexo-bitmap.png"));
}

TEST_F(ZPNativeObjBitmapsTest, LoadingSniffsTheFileAndExportsInItsKind) {
  callQuietly("Bitmap", {"b1", nullptr, nullptr});
  auto png = picture(8, 6)->pngData();
  auto jpeg = picture(8, 6)->jpegData(0.9);
  writeFileAtomically(doc("p.png"), png.data(), png.size());
  writeFileAtomically(doc("j.jpg"), jpeg.data(), jpeg.size());
  writeFileAtomically(doc("t.txt"), "text");
  // A file that is not there gives -4, while one that exists but holds no picture gives 10.
  EXPECT_EQ(codeOf(call("load", {"b1", "_doc/missing.png", "l"})), -4);
  EXPECT_EQ(codeOf(call("load", {"b1", "_doc/t.txt", "l"})), 10);
  EXPECT_EQ(codeOf(call("load", {"b1", "_doc/p.png", "l"})), 0);
  // The export kind follows the file last loaded: PNG here, JPEG after j.jpg below.
  EXPECT_TRUE(startsWith(unquoted(sync("toBase64Data", {"b1"})), "data:image/png;base64,"));
  // The picture survives a failed load.
  EXPECT_EQ(codeOf(call("load", {"b1", "_doc/t.txt", "l"})), 10);
  // The text file has failed to load for the second time, and the width is still the 8 of p.png.
  EXPECT_EQ(imageOf("b1")->size().width, 8);
  EXPECT_EQ(codeOf(call("load", {"b1", "_doc/j.jpg", "l"})), 0);
  EXPECT_TRUE(startsWith(unquoted(sync("toBase64Data", {"b1"})), "data:image/jpeg;base64,"));
  EXPECT_EQ(sync("toBase64Data", {"nope"}), "(nothing)");
  EXPECT_EQ(sync("toBase64Data", {5}), "(nothing)");
}

TEST_F(ZPNativeObjBitmapsTest, ARecycledBitmapReloadsFromItsFileWhenExported) {
  makeFilled();
  // Holding the object keeps the checks below on the same bitmap while its picture is dropped and
  // reloaded.
  auto bitmap = plugin()->bitmapById("b1");
  const std::string before = unquoted(sync("toBase64Data", {"b1"}));
  // The picture came from Base64 and has no file, so recycling must write it somewhere before it
  // lets go of the memory.
  callQuietly("bitmapRecycle", {"b1"});
  // Has to come before the export below, which reads the picture back in.
  EXPECT_FALSE(bitmap->hasImageInMemory());
  ASSERT_TRUE(bitmap->autoLoadResPath());
  EXPECT_TRUE(fs::exists(*bitmap->autoLoadResPath()));
  EXPECT_EQ(unquoted(sync("toBase64Data", {"b1"})), before);
  EXPECT_TRUE(bitmap->hasImageInMemory());
  // The reloaded picture matches its file, so another recycle has nothing to write.
  EXPECT_FALSE(bitmap->imgObjNeedBackup());
}

TEST_F(ZPNativeObjBitmapsTest, RecyclingNeverWritesOverTheFileABitmapCameFrom) {
  auto original = picture(8, 6)->pngData();
  writeFileAtomically(doc("mine.png"), original.data(), original.size());
  callQuietly("Bitmap", {"b1", nullptr, "_doc/mine.png"});
  auto bitmap = plugin()->bitmapById("b1");
  EXPECT_EQ(bitmap->autoLoadResPath(), doc("mine.png"));
  EXPECT_FALSE(bitmap->hasImageInMemory());  // made lazily
  // The bitmap is now linked to mine.png but holds a different, unsaved picture. Backing that up
  // to the linked path would destroy the page's own file.
  ASSERT_EQ(codeOf(call("loadBase64Data", {"b1", base64PNG(*picture(5, 5, 90)), "l"})), 0);
  callQuietly("bitmapRecycle", {"b1"});
  EXPECT_EQ(bytes(doc("mine.png")), original);
  EXPECT_NE(bitmap->autoLoadResPath(), doc("mine.png"));
  // Width 5 shows that the reload used the new backup. The picture in mine.png is 8 wide.
  EXPECT_EQ(imageOf("b1")->size().width, 5);
}

// Adds an open page "p1" with a view of 60 by 40 points, which is 120 by 80 pixels at scale 2.
class ZPNativeObjCaptureTest : public ZPNativeObjBitmapsTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so the app and its frame are created with this scale already in
    // force.
    Device::current().setProfile(DeviceProfile::phoneWithoutNotch());  // scale 2
    ZPNativeObjBitmapsTest::SetUp();
    frame = app()->openFrame("p1");
    frame->view()->setFrame(CGRectMake(0, 0, 60, 40));
  }
  void TearDown() override {
    ZPNativeObjBitmapsTest::TearDown();
    // The device is shared by the whole process. It is reset after the base has torn down, so
    // later tests do not inherit the scale.
    Device::current().reset();
  }
  std::shared_ptr<QLRCoreAppFrame> frame;
};

TEST_F(ZPNativeObjCaptureTest, CaptureExportsAsJpegAndSavesToTheScaledFile) {
  // Loaded from a PNG file first: the capture still exports as JPEG.
  const auto png = picture(8, 6)->pngData();
  writeFileAtomically(doc("first.png"), png.data(), png.size());
  callQuietly("Bitmap", {"c1", nullptr, nullptr});
  ASSERT_EQ(codeOf(call("load", {"c1", "_doc/first.png", "l"})), 0);
  // An unknown page answers -99, unlike the 13 of an unknown bitmap. The PNG loaded before is
  // still the current picture here.
  EXPECT_EQ(codeOf(call("captureWebview", {"c1", "no-such-page", "c", json::object()})), -99);
  auto answer = call("captureWebview", {"c1", "p1", "c", json::object()});
  ASSERT_EQ(codeOf(answer), 0) << answer.dump();
  EXPECT_EQ(answer["message"], 0);
  // The size is in points, and the scale checked next accounts for the doubled pixels.
  EXPECT_EQ(imageOf("c1")->size(), CGSizeMake(60, 40));
  EXPECT_EQ(imageOf("c1")->scale(), 2);
  EXPECT_TRUE(startsWith(unquoted(sync("toBase64Data", {"c1"})), "data:image/jpeg;base64,"));

  auto saved = call("save", {"c1", "_doc/cap.png", json::object(), "s"});
  ASSERT_EQ(codeOf(saved), 0) << saved.dump();
  EXPECT_EQ(saved["message"]["path"], "file://" + doc("cap@2x.png"));
  EXPECT_EQ(saved["message"]["w"], 60);
  EXPECT_FALSE(fs::exists(doc("cap.png")));
  const auto first = bytes(doc("cap@2x.png"));
  EXPECT_EQ(codeOf(call("save", {"c1", "_doc/cap.png", json::object(), "s"})), 1);
  EXPECT_EQ(bytes(doc("cap@2x.png")), first);

  // A scaled capture recycles to a scaled file and comes back at its size.
  ASSERT_EQ(codeOf(call("captureWebview", {"c1", "p1", "c", json::object()})), 0);
  // Taken before recycling, so the reloaded pixels can be compared with the captured ones.
  auto captured = imageOf("c1");
  callQuietly("bitmapRecycle", {"c1"});
  auto bitmap = plugin()->bitmapById("c1");
  EXPECT_FALSE(bitmap->hasImageInMemory());
  EXPECT_NE(bitmap->autoLoadResPath().value_or("").find("@2x.png"), std::string::npos);
  EXPECT_EQ(imageOf("c1")->size(), CGSizeMake(60, 40));
  EXPECT_EQ(imageOf("c1")->CGImage()->pixels(), captured->CGImage()->pixels());

  // A clip in the content's points.
  ASSERT_EQ(codeOf(call("captureWebview", {"c1", "p1", "c", {{"clip", {{"left", 10}, {"top", 5}, {"width", "50%"}, {"height", 10}}}}})), 0);
  // Half of the 60 point width is 30. The height is the 10 that was asked for.
  EXPECT_EQ(imageOf("c1")->size(), CGSizeMake(30, 10));
}

TEST_F(ZPNativeObjCaptureTest, ThePureWhiteCheckRefusesABlankPageAndKeepsThePicture) {
  callQuietly("Bitmap", {"c1", nullptr, nullptr});
  // The page has no background set yet and draws white, so the check refuses it. The refusal uses
  // 13, the same code as an unknown bitmap.
  EXPECT_EQ(codeOf(call("captureWebview", {"c1", "p1", "c", {{"check", true}}})), 13);
  EXPECT_FALSE(plugin()->bitmapById("c1")->hasImageInMemory());
  makeFilled("c1");
  auto before = imageOf("c1");
  EXPECT_EQ(codeOf(call("captureWebview", {"c1", "p1", "c", {{"check", 1}}})), 13);
  // Compares the pointers, so even an equal copy of the picture would fail.
  EXPECT_EQ(imageOf("c1"), before);

  auto web = std::dynamic_pointer_cast<QLRWebView>(frame->webEngine().webview());
  ASSERT_TRUE(web);
  // With a colour on the page the same check lets the capture through. The pixel below is the
  // colour's three bytes, 0x33, 0x66 and 0x99, with full alpha.
  web->setPageBackground(UIColor::colorWithCSS("#336699"));
  EXPECT_EQ(codeOf(call("captureWebview", {"c1", "p1", "c", {{"check", true}}})), 0);
  EXPECT_EQ(imageOf("c1")->size(), CGSizeMake(60, 40));
  EXPECT_EQ(imageOf("c1")->CGImage()->pixelAt(5, 5), (std::array<uint8_t, 4>{0x33, 0x66, 0x99, 255}));
}

TEST_F(ZPNativeObjBitmapsTest, ListsAndFindsBitmapsIgnoringCase) {
  callQuietly("Bitmap", {"ID-A", "First", nullptr});
  callQuietly("Bitmap", {nullptr, "nameless", nullptr});
  callQuietly("Bitmap", {"id-b", nullptr, nullptr});
  // The bitmap made without an id is left out of the list, and the other two keep the order in
  // which they were made.
  EXPECT_EQ(json::parse(sync("getItems", json::array())),
            json::parse(R"([{"__id__":"ID-A","id":"First"},{"__id__":"id-b","id":null}])"));
  // The argument is matched against the name given by the page, here "first" against "First". The
  // internal id returns as "__id__".
  EXPECT_EQ(json::parse(sync("getBitmapById", {"first"})), json::parse(R"({"__id__":"ID-A","id":"First"})"));
  EXPECT_EQ(sync("getBitmapById", {"nameless"}), "(nothing)");  // it has no id to describe
  EXPECT_EQ(sync("getBitmapById", {"none"}), "(nothing)");
  EXPECT_TRUE(plugin()->bitmapById("id-a"));
  // Clearing ignores case as well: "Id-A" removes the bitmap made as "ID-A".
  callQuietly("clear", {"Id-A"});
  EXPECT_FALSE(plugin()->bitmapById("ID-A"));
  EXPECT_EQ(json::parse(sync("getItems", json::array())), json::parse(R"([{"__id__":"id-b","id":null}])"));
}
}  // namespace
