// The barcode feature through page calls: views made, started and read by several pages,
// files decoded, the frame file the page names, sounds and vibration, frame close.
#include "plugins/barcode/ZPBarcode.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AudioServices.h"
#include "platform/runtime/ClassTable.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodeReading.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"
#include "plugins/barcode/ZPBarcodeScanView.h"

using json = nlohmann::json;

namespace {
// Runs an engine on a temporary bundle and drives the feature as pages do: barcode sends a page's
// call, show puts a picture before the camera, and messageOf reads the last answer to a callback
// id.
class ZPBarcodeTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerBarcodeReading(ClassTable::shared());
    registerZPBarcode(ClassTable::shared());
    // The lists of played and live sounds are shared by the whole process, so they are reset both
    // before and after a test.
    AudioServicesTEST_reset();
    std::ofstream(bundle.file("app.json")) << R"({"id": "BarcodeTest", "name": "Barcode Test"})";
    // Maps the feature name used in page calls to the class that serves it. Both files are written
    // before the engine starts on the bundle.
    std::ofstream(bundle.file("features.json")) << R"({"Barcode": "ZPBarcode"})";
    startEngine(bundle.path());
  }
  void TearDown() override {
    // The registries are static and would carry views into the next test. They are emptied while
    // the engine fixture is still up.
    ZPBarcode::scanViewRegistry().clear();
    ZPBarcode::barcodeIdRegistry().clear();
    PluginEngineFixture::TearDown();
    SimulatedCameras::current().reset();
    AudioServicesTEST_reset();
  }
  void barcode(const std::string& page, const std::string& action, json args) {
    call(page, "Barcode", action, std::move(args));
    // Lets queued work finish, so a test can check the answers straight after the call.
    runUntilIdle();
  }
  // The camera sees the picture; one frame reaches the running captures.
  void show(const std::shared_ptr<CGImage>& picture) {
    CameraPicture frame;
    frame.encoded = picture->pngData();
    SimulatedCameras::current().queue(CameraPosition::Back, std::move(frame));
    SimulatedCameras::current().step(CameraPosition::Back);
    runUntilIdle();
  }
  // Returns the full path, which a successful scan gives back as `file`.
  std::string writePicture(const std::string& name, const std::shared_ptr<CGImage>& picture) {
    const std::string path = app()->appInfo().documentPath + "/" + name;
    std::filesystem::create_directories(app()->appInfo().documentPath);
    auto png = picture->pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
  }
  // The latest answer as its status, a space and the message's JSON. A callback without answers
  // gives "none", so a missing reply shows up as a readable mismatch.
  std::string messageOf(const std::string& callbackId) {
    auto got = answersTo(callbackId);
    return got.empty() ? "none" : std::to_string(got.back().status()) + " " + got.back().message().dump();
  }
  // Lives as long as the fixture object, so the engine's files are still there throughout
  // TearDown.
  TempDir bundle;
};

TEST_F(ZPBarcodeTest, FiltersWithoutAFormatMakeNoView) {
  // The arguments are the view id, callback id, barcode id, rectangle, filters and styles. Neither
  // the number 99 nor the string "1" counts as a format, which leaves the filter list without one.
  barcode("p1", "Barcode", {"v1", "cb1", "b1", {0, 0, 300, 300}, {99, "1"}, nullptr});
  EXPECT_EQ(messageOf("cb1"), R"J(2 {"code":-3,"message":"Unknown error (-3)"})J");
  EXPECT_TRUE(ZPBarcode::scanViewRegistry().empty());
  // The failed call must not leave its barcode id behind either.
  EXPECT_EQ(pageCall("Barcode", "getBarcodeById", {"b1"}, true).syncText, "null");
}

TEST_F(ZPBarcodeTest, AFileDecodesWithItsFormatOrAnswersItsError) {
  const std::string ean = writePicture("ean.png", BarcodeTestImages::draw(BarcodeFormat::EAN13, "5901234123457", 3));
  // The filter 1.9 is cut to 1, the type the answer reports for this EAN-13 picture.
  barcode("p1", "scan", {"s1", ean, {1.9}});
  EXPECT_EQ(messageOf("s1"),
            R"(1 {"charSet":"UTF-8","file":")" + ean + R"(","message":"5901234123457","type":1})");
  // Three kinds of bad argument: a number that is no format and a format given as text both answer
  // -3, while a path that is not a string answers -1.
  barcode("p1", "scan", {"s2", ean, {16}});
  barcode("p1", "scan", {"s3", ean, {"0"}});
  barcode("p1", "scan", {"s4", 42});
  barcode("p1", "scan", {"s5", "_doc/missing.png"});
  barcode("p1", "scan", {"s6", "/etc/hostname"});  // outside the roots: as if missing
  std::filesystem::create_directories(app()->appInfo().documentPath + "/cam");
  barcode("p1", "scan", {"s8", "_doc/cam"});  // a folder: no picture, as if missing
  // Codes without a text of the feature's own carry the plugin base's.
  EXPECT_EQ(messageOf("s2"), R"J(2 {"code":-3,"message":"Unknown error (-3)"})J");
  EXPECT_EQ(messageOf("s3"), R"J(2 {"code":-3,"message":"Unknown error (-3)"})J");
  EXPECT_EQ(messageOf("s4"), R"J(2 {"code":-1,"message":"Unknown error (-1)"})J");
  // A picture that cannot be loaded reads as the native-page module words it.
  EXPECT_EQ(messageOf("s5"), R"J(2 {"code":-4,"message":"NotFound"})J");
  EXPECT_EQ(messageOf("s6"), R"J(2 {"code":-4,"message":"NotFound"})J");
  EXPECT_EQ(messageOf("s8"), R"J(2 {"code":-4,"message":"NotFound"})J");
  // A white picture loads but holds no code, so it answers 3 rather than the -4 of a picture that
  // cannot be loaded.
  const std::string blank = writePicture("blank.png", CGImage::withPixels(31, 31, std::vector<uint8_t>(31 * 31 * 4, 255)));
  barcode("p1", "scan", {"s7", blank});
  EXPECT_EQ(messageOf("s7"), R"(2 {"code":3,"message":"The specified barcode was not found"})");
}

TEST_F(ZPBarcodeTest, TheAppClosingTakesEveryScanViewDown) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  // This view is not started, so the test covers both a scanning and an idle one.
  barcode("p2", "Barcode", {"v2", "a2", "b2", {0, 0, 100, 100}, nullptr, nullptr});
  // The JSON library reads a braced list as an object only if each element is a pair that begins
  // with a string. The inner braces are therefore the options object and the outer ones the
  // argument array.
  barcode("p1", "start", {"v1", {{"sound", "none"}}});
  ASSERT_EQ(ZPBarcode::scanViewRegistry().size(), 2u);
  // Held weakly, so that expired() below can show that nothing else keeps the view alive.
  std::weak_ptr<ZPBarcodeScanView> scanning = ZPBarcode::scanViewRegistry().at("v1");
  ASSERT_TRUE(scanning.lock()->scaning());

  app()->close();
  runUntilIdle();

  EXPECT_TRUE(ZPBarcode::scanViewRegistry().empty()) << "nothing is left to the statics";
  EXPECT_TRUE(ZPBarcode::barcodeIdRegistry().empty());
  EXPECT_TRUE(scanning.expired());
}

TEST_F(ZPBarcodeTest, EveryListeningPageGetsEachReadOnce) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  // The second page joins the view p1 made, with a callback id of its own, so the registry still
  // holds one view.
  barcode("p2", "addCallBack", {"v1", "b2"});
  ASSERT_EQ(ZPBarcode::scanViewRegistry().size(), 1u);
  barcode("p1", "start", {"v1", {{"sound", "none"}, {"vibrate", true}}});
  show(BarcodeTestImages::cameraFrame("hello"));
  // keepCallback is true because later reads answer the same callback id. Both sides are parsed
  // before comparing, so the order of keys does not matter.
  const std::string expected = R"({"keepCallback":true,"message":{"charSet":"UTF-8","file":null,"message":"hello","type":0},"status":1})";
  ASSERT_EQ(answersTo("a1").size(), 1u);
  ASSERT_EQ(answersTo("b2").size(), 1u);
  EXPECT_EQ(json::parse(answersTo("a1")[0].toJSONString()), json::parse(expected));
  EXPECT_EQ(json::parse(answersTo("b2")[0].toJSONString()), json::parse(expected));
  // One entry although two pages listen: the view gives its feedback once for each read, not once
  // for each listener.
  EXPECT_EQ(AudioServicesTEST_played(), std::vector<std::string>{"vibrate"});
  show(BarcodeTestImages::cameraFrame("again"));  // stopped until the next start
  EXPECT_EQ(answersTo("a1").size(), 1u);
  auto known = pageCall("Barcode", "getBarcodeById", {"b1"}, true).syncText;
  ASSERT_TRUE(known);
  // The filters and options were passed as null and come back as the text "null", not as a JSON
  // null.
  EXPECT_EQ(json::parse(*known), json::parse(R"({"autoDecodeCharset":0,"filters":"null","options":"null","uuid":"v1"})"));
}

TEST_F(ZPBarcodeTest, TheSavedFrameIsOnlyWhereThePageMayWrite) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  // The trailing slash names a folder, so the plugin makes up the file's name, which the check
  // below knows only by its barcode_ prefix.
  barcode("p1", "start", {"v1", {{"conserve", true}, {"filename", "_doc/scans/"}, {"sound", "none"}}});
  show(BarcodeTestImages::cameraFrame("kept"));
  auto first = answersTo("a1").back().message();
  ASSERT_TRUE(first["file"].is_string()) << first;
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(first["file"].get<std::string>().rfind("_doc/scans/barcode_", 0), 0u) << first;
  // Conserve without a name: no file, not the earlier one.
  barcode("p1", "start", {"v1", {{"conserve", true}, {"sound", "none"}}});
  show(BarcodeTestImages::cameraFrame("unnamed"));
  EXPECT_TRUE(answersTo("a1").back().message()["file"].is_null());
  // A name outside the writable roots saves nothing.
  barcode("p1", "start", {"v1", {{"conserve", true}, {"filename", "/tmp/elsewhere.jpg"}, {"sound", "none"}}});
  show(BarcodeTestImages::cameraFrame("refused"));
  EXPECT_TRUE(answersTo("a1").back().message()["file"].is_null());
  // Checks the disk as well as the answer, since a null `file` alone would not prove that nothing
  // was written.
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere.jpg"));
}

TEST_F(ZPBarcodeTest, AReplacedSoundIsDisposedOfAndPlaysOnARead) {
  std::filesystem::create_directories(app()->appInfo().documentPath);
  const std::string wav = app()->appInfo().documentPath + "/beep.wav";
  ASSERT_TRUE(MediaFixtures::writeAudio(wav, 0.1));
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  barcode("p1", "start", {"v1", {{"sound", "_doc/beep.wav"}, {"vibrate", false}}});
  auto first = AudioServicesTEST_liveSounds();
  ASSERT_EQ(first.size(), 1u);
  // The same file is loaded a second time. There is still one live sound but with another id, so
  // the first one was disposed of.
  barcode("p1", "cancel", {"v1"});
  barcode("p1", "start", {"v1", {{"sound", "_doc/beep.wav"}, {"vibrate", false}}});
  auto second = AudioServicesTEST_liveSounds();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first, second);
  show(BarcodeTestImages::cameraFrame("beep"));
  // The list holds the resolved path, not the _doc form the page passed, and no "vibrate" entry as
  // vibration is off.
  EXPECT_EQ(AudioServicesTEST_played(), std::vector<std::string>{wav});
}

TEST_F(ZPBarcodeTest, AFrameCloseClosesOnlyTheViewsThePluginPlacedThere) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  // The layout key in the style keeps the plugin from placing this view itself, so it belongs to
  // no frame and outlives the close of p1.
  barcode("p1", "Barcode", {"v2", "a2", "b2", {0, 0, 320, 480}, nullptr, {{"left", 0}}});
  // This strong pointer keeps the view alive after the registry drops it, so its superview can
  // still be checked.
  auto placed = ZPBarcode::scanViewRegistry().at("v1");
  EXPECT_EQ(placed->belongFrameId(), "p1");
  EXPECT_TRUE(placed->superview());
  EXPECT_FALSE(ZPBarcode::scanViewRegistry().at("v2")->belongFrameId());
  app()->closeFrame("p1");
  runUntilIdle();
  EXPECT_FALSE(ZPBarcode::scanViewRegistry().contains("v1"));
  EXPECT_TRUE(ZPBarcode::scanViewRegistry().contains("v2"));
  EXPECT_FALSE(placed->superview());
}

TEST_F(ZPBarcodeTest, TorchStyleResizeAndClose) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  auto view = ZPBarcode::scanViewRegistry().at("v1");
  barcode("p1", "setFlash", {"v1", 1});
  // The torch is read from the capture itself, which shows that the call reached the camera side
  // and not only the view.
  EXPECT_TRUE(view->capture()->torch());
  barcode("p1", "setFlash", {"v1", "0"});  // not a number: ignored
  EXPECT_TRUE(view->capture()->torch());
  barcode("p1", "setStyle", {"v1", {{"frameColor", "#0000ff"}}});
  EXPECT_EQ(view->overlayView()->style().frameColor, UIColor::colorWithCSS("#0000ff"));
  barcode("p1", "resize", {{0, 0, 100, 100}});  // nothing started: no current view
  EXPECT_EQ(view->frame(), (CGRect{{0, 0}, {320, 480}}));
  barcode("p1", "start", {"v1", {{"sound", "none"}}});
  // resize names no view: it acts on the one that was started. After the cancel below there is
  // none, and the frame stays at 100 by 200.
  barcode("p1", "resize", {{0, 0, 100, 200}});
  EXPECT_EQ(view->frame(), (CGRect{{0, 0}, {100, 200}}));
  barcode("p1", "cancel", {"v1"});
  EXPECT_FALSE(view->scaning());
  barcode("p1", "resize", {{1, 1, 50, 50}});
  EXPECT_EQ(view->frame(), (CGRect{{0, 0}, {100, 200}}));
  barcode("p1", "close", {"v1"});
  EXPECT_FALSE(ZPBarcode::scanViewRegistry().contains("v1"));
  EXPECT_FALSE(view->superview());
  // Closing the view by its own id also drops the barcode id that pointed to it.
  EXPECT_EQ(pageCall("Barcode", "getBarcodeById", {"b1"}, true).syncText, "null");
}

TEST_F(ZPBarcodeTest, ThePreviewIsASublayerUnderTheOverlayThatFollowsTheView) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  auto view = ZPBarcode::scanViewRegistry().at("v1");
  auto preview = view->capture()->layer();
  ASSERT_EQ(preview->superlayer(), view->layer());
  // The front of the sublayer list is drawn first, so the preview lies beneath the overlay's
  // layer.
  EXPECT_EQ(view->layer()->sublayers().front(), preview);
  // The frame checked next is still the view's size in spite of the scale, because setUp sets the
  // transform before the frame.
  EXPECT_EQ(preview->affineTransform(), CGAffineTransformMakeScale(5, 5));
  EXPECT_EQ(preview->frame(), (CGRect{{0, 0}, {320, 480}}));
  EXPECT_FALSE(preview->isInVisibleTree());  // the page is in no window yet
  // The scan view sits inside the page's views, so the topmost of them is what goes into the
  // window.
  auto root = std::static_pointer_cast<UIView>(view);
  while (root->superview()) root = root->superview();
  auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, {390, 844}});
  window->addSubview(root);  // the page on screen: so is the preview
  EXPECT_TRUE(preview->isInVisibleTree());
  EXPECT_TRUE(view->capture()->onScreen());
  barcode("p1", "start", {"v1", {{"sound", "none"}}});
  barcode("p1", "resize", {{0, 0, 100, 200}});
  // resize changes the view's frame, and the preview and scan rectangle follow in layoutSubviews,
  // which this forces to run now.
  view->layoutIfNeeded();
  EXPECT_EQ(preview->frame(), (CGRect{{0, 0}, {100, 200}}));
  EXPECT_EQ(preview->frameSize(), (CGSize{100, 200}));
  EXPECT_EQ(view->capture()->scanRect(), (CGRect{{-5, 45}, {110, 110}}));  // C = 100 at (0, 50), grown by 5
  barcode("p1", "close", {"v1"});
  EXPECT_FALSE(preview->isInVisibleTree());
  EXPECT_FALSE(view->capture()->onScreen());
  EXPECT_FALSE(view->capture()->running());
}

TEST_F(ZPBarcodeTest, TheViewFollowsTheStatusBarOrientation) {
  barcode("p1", "Barcode", {"v1", "a1", "b1", {0, 0, 320, 480}, nullptr, nullptr});
  auto view = ZPBarcode::scanViewRegistry().at("v1");
  struct Case {
    int64_t statusBar;
    int64_t videoOrientation;
    double rotation;
  };
  // Starting at 4 makes each of the first four steps a real change from the portrait values set up
  // before. The 0 comes last: it is not handled, so the values of 1 before it must remain.
  for (const auto& c : std::vector<Case>{{4, 4, 180}, {3, 3, 0}, {2, 2, 270}, {1, 1, 90}, {0, 1, 90}}) {
    UIApplication::sharedApplication()->setStatusBarOrientation(c.statusBar);
    view->orientationChange();
    EXPECT_EQ(static_cast<int64_t>(view->capture()->layer()->connection()->videoOrientation()), c.videoOrientation) << c.statusBar;
    EXPECT_EQ(view->capture()->rotation(), c.rotation) << c.statusBar;
  }
  // The application object is shared, so the value is put back for the tests that follow.
  UIApplication::sharedApplication()->setStatusBarOrientation(1);
}

TEST(ZPBarcodeHelpersTest, TheMarkerSplitsOffTheCharacterSet) {
  const std::string marker = "QXWRT:Q:X:W:R:TT:R:W:X:Q:TWRXQ";
  struct Case {
    std::string text;
    std::string message;
    std::string charSet;
  };
  // Only a text with exactly one marker is split. With none, or with two, it comes back whole and
  // the character set falls back to UTF-8.
  for (const auto& c : std::vector<Case>{{"abc" + marker + "GB2312", "abc", "GB2312"},
                                         {"plain", "plain", "UTF-8"},
                                         {"a" + marker + "b" + marker + "c", "a" + marker + "b" + marker + "c", "UTF-8"}}) {
    auto r = ZPBarcode::decodeResutWithText(c.text, 5, std::nullopt);
    EXPECT_EQ(r["message"], c.message);
    EXPECT_EQ(r["charSet"], c.charSet);
    EXPECT_EQ(r["type"], 5);
    // No file was given, and the key is still present with a null value.
    EXPECT_TRUE(r["file"].is_null());
  }
  // True when the style leaves the placing to the plugin: no style at all or one with only
  // colours. A layout key such as height makes it false.
  EXPECT_TRUE(ZPBarcode::JSStyle2NativeLayout(nullptr));
  EXPECT_TRUE(ZPBarcode::JSStyle2NativeLayout({{"frameColor", "#fff"}}));
  EXPECT_FALSE(ZPBarcode::JSStyle2NativeLayout({{"height", 2}}));
  auto style = ZPBarcode::JSStyle2Native({{"frameColor", "#ff0000"}, {"background", "#000"}, {"scanbarColor", 3}});
  EXPECT_EQ(style.frameColor, UIColor::colorWithCSS("#ff0000"));
  EXPECT_EQ(style.scanBackground, UIColor::colorWithCSS("#000"));
  // A colour that is not a string is left unset and does not spoil the others.
  EXPECT_FALSE(style.scanbarColor);
  // An entry that is not a number counts as 0, while the rest keep their places, here giving a
  // height of 0.
  EXPECT_EQ(ZPBarcode::JSRect2CGRect({1, 2.5, 3, "x"}), (CGRect{{1, 2.5}, {3, 0}}));
}
}  // namespace
