// The gallery's picker settings from the page's options, the originals-only flag, which
// every pick sets anew, and the fixed-size crop's callbacks.
#include "plugins/media/gallery/ZPGallery.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Each test gets a fresh engine with the Gallery feature, page "p1" open, an authorized library
// and a key window whose root controller can present the picker. The crop tests build on the same
// fixture.
class ZPGalleryTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    Device::current().reset();
    SimulatedPhotoLibrary::current().reset();
    SimulatedPhotoLibrary::current().setPermission(PhotoLibraryPermission::Authorized);
    UIApplication::sharedApplication()->TEST_reset();
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setRootViewController(std::make_shared<UIViewController>());
    window_->makeKeyAndVisible();
    // The feature table names the plugin by the string "ZPGallery", so the class is registered
    // before the engine starts.
    registerZPGallery(ClassTable::shared());
    ASSERT_TRUE(startEngineWithFeatures({{"Gallery", "ZPGallery"}}));
    app()->openFrame("p1");
  }
  void TearDown() override {
    // The engine goes down while the window still exists; then the window is let go and the queued
    // work runs out before the library is reset.
    PluginEngineFixture::TearDown();
    window_.reset();
    runUntilIdle();
    SimulatedPhotoLibrary::current().reset();
  }
  std::shared_ptr<ZPGallery> gallery() {
    // The tests read state that an earlier pick left, so they rely on "p1" giving the same plugin
    // at each call. Null if the plugin is of another type.
    return std::dynamic_pointer_cast<ZPGallery>(app()->pluginFor(app()->openFrame("p1"), "Gallery"));
  }
  // Picks with the options, answers the picker made, then cancels it.
  std::shared_ptr<VNQMImagePickerController> pickThenCancel(const json& options) {
    call("p1", "Gallery", "pick", json::array({"cb", options}));
    runUntilIdle();
    advance(1);
    // Held here before the cancel, so the caller can still read its settings afterwards; null when
    // the pick opened nothing.
    auto picker = gallery()->pickerController();
    if (picker) gallery()->qm_imagePickerControllerDidCancel(*picker);
    runUntilIdle();
    advance(1);
    return picker;
  }
  std::shared_ptr<UIWindow> window_;
};

TEST_F(ZPGalleryTest, OptionsBecomeThePickersSettings) {
  struct Case {
    json options;
    bool video, image, multipleVideo, original, selectOriginal, originOnly;
    int64_t max;
  };
  // The numbers show the limit: 1 without "multiple", 9 with "multiple" alone, 3 when "maximum"
  // says so. Picking several videos goes with the filter, not with "multiple": the third row has
  // it without asking, the fourth asks and does not. The fourth row must follow the third, whose
  // originals-only flag it expects to find cleared.
  const Case cases[] = {
      {json::object(), false, true, false, true, false, false, 1},
      {{{"filter", "VIDEO"}, {"multiple", true}, {"maximum", 3}}, true, false, true, false, false, false, 3},
      {{{"filter", "none"}, {"sizeType", {"original"}}}, true, true, true, true, true, true, 1},
      {{{"sizeType", {"compressed"}}, {"multiple", true}}, false, true, false, false, false, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    auto picker = pickThenCancel(c.options);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->allowPickingVideo(), c.video);
    EXPECT_EQ(picker->allowPickingImage(), c.image);
    EXPECT_EQ(picker->allowPickingMultipleVideo(), c.multipleVideo);
    EXPECT_EQ(picker->allowPickingOriginalPhoto(), c.original);
    EXPECT_EQ(picker->isSelectOriginalPhoto(), c.selectOriginal);
    EXPECT_EQ(picker->maxImagesCount(), c.max);
    EXPECT_TRUE(picker->showSelectedIndex());
    EXPECT_FALSE(picker->autoDismiss());
    // Set at every pick: an originals-only pick does not bind the next one.
    EXPECT_EQ(VNQMImageManager::manager()->originImageOnly(), c.originOnly);
    // The cancel has to leave the gallery idle, or the next case's pick would not open.
    EXPECT_FALSE(gallery()->hasPendingOperation());
  }
  // All cases share the callback "cb", so four picks cancelled once each must leave four answers.
  auto cancels = answersTo("cb");
  EXPECT_EQ(cancels.size(), std::size(cases));
}
}  // namespace

namespace {
const json kCrop = {{"crop", {{"width", 300}, {"height", 200}, {"quality", 90}}}};

// The fixed-size crop's callbacks, called as the photo editor calls them through the image
// manager (the success and failure from its render queue, the cancel on the main thread).
class ZPGalleryCropTest : public ZPGalleryTest {
 protected:
  // The manager is shared and outlives the test, so the callbacks and option a pick left in it are
  // cleared before the engine goes down.
  void TearDown() override {
    auto manager = VNQMImageManager::manager();
    manager->setCropSuccessCallback(nullptr);
    manager->setCropFailCallback(nullptr);
    manager->setCropCancelCallback(nullptr);
    manager->setOption(nullptr);
    ZPGalleryTest::TearDown();
  }
  // Unlike pickThenCancel, leaves the picker open and the operation pending, so that a test can
  // end it through the crop callbacks.
  std::shared_ptr<VNQMImagePickerController> pick(const std::string& callbackId, const json& options) {
    call("p1", "Gallery", "pick", json::array({callbackId, options}));
    runUntilIdle();
    advance(0.4);
    return gallery()->pickerController();
  }
  // From a global queue, as the editor's render ends; the main thread stays free meanwhile.
  void editorSucceeds(const std::shared_ptr<UIImage>& cropped) {
    // The block holds the picture itself and takes the callback only when it runs. With no
    // callback installed nothing is called, and answerTo then reports "0 answers".
    DispatchQueue::global()->async([cropped] {
      if (auto success = VNQMImageManager::manager()->takeCropOutcomeCallbacks().success) success(cropped);
    });
    runUntilIdle();
    advance(0.4);
  }
  // The one answer's message, or its error code as {"error": code}.
  json answerTo(const std::string& callbackId) {
    auto all = answersTo(callbackId);
    // A missing or repeated answer comes back as text such as "2 answers", which fails the
    // caller's check and shows the count.
    if (all.size() != 1) return std::to_string(all.size()) + " answers";
    if (all[0].status() == 1) return all[0].message();
    return {{"error", all[0].message().is_object() ? all[0].message()["code"] : all[0].message()}};
  }
  // At scale 1 points are pixels, so pictureOf(360, 200) is 360 by 200 pixels.
  static std::shared_ptr<UIImage> pictureOf(int width, int height) {
    CGContext context(CGSizeMake(width, height), 1);
    context.fillRect(CGRectMake(0, 0, width, height), CGColor{1, 0, 0, 1});
    return UIImage::imageWithCGImage(context.makeImage());
  }
  static std::string pathOf(const json& fileURL) {
    const std::string rest = fileURL.get<std::string>().substr(std::string("file://").size());
    return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
  }
  // What the root controller presents: the picker while it is open, null once it has closed.
  std::shared_ptr<UIViewController> shown() const { return window_->rootViewController()->presentedViewController(); }
};
}  // namespace

// The picture handed over is 360 wide while the crop asks for 300, so the decoded size shows that
// the file has the crop's size and not the picture's.
TEST_F(ZPGalleryCropTest, ASuccessClosesThePickerThenAnswersOneJPEGFileAsMultiple) {
  auto picker = pick("cb", kCrop);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->maxImagesCount(), 1);
  EXPECT_FALSE(picker->allowPickingGif());
  // Checked through the getter, which leaves the callback in place for editorSucceeds to take.
  ASSERT_TRUE(VNQMImageManager::manager()->cropSuccessCallback()) << "installed by pick:";
  editorSucceeds(pictureOf(360, 200));
  const json answer = answerTo("cb");
  ASSERT_TRUE(answer.is_object() && answer.contains("files")) << answer;
  EXPECT_EQ(answer["multiple"], true) << "even though the pick allowed one";
  ASSERT_EQ(answer["files"].size(), 1u);
  auto bytes = readFileBytes(pathOf(answer["files"][0]));
  ASSERT_TRUE(bytes);
  // A JPEG file starts with the byte 0xFF.
  EXPECT_EQ((*bytes)[0], 0xFF);
  auto decoded = CGImage::decode(*bytes, false);
  EXPECT_EQ(decoded->frames[0]->width(), 300);
  EXPECT_EQ(decoded->frames[0]->height(), 200);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(gallery()->hasPendingOperation()) << "idle again";
  // So the next pick opens.
  EXPECT_TRUE(pick("next", json::object()));
}

TEST_F(ZPGalleryCropTest, SaveToAlbumAlsoPutsTheCropInTheLibrary) {
  // Counted before the pick, so exactly one new record can be the crop's.
  const size_t before = SimulatedPhotoLibrary::current().records().size();
  pick("cb", {{"crop", {{"width", 300}, {"height", 200}, {"saveToAlbum", true}}}});
  editorSucceeds(pictureOf(300, 200));
  EXPECT_TRUE(answerTo("cb").contains("files"));
  EXPECT_EQ(SimulatedPhotoLibrary::current().records().size(), before + 1);
}

TEST_F(ZPGalleryCropTest, TwoCropsInOneSecondGiveTwoFiles) {
  // The trailing slash makes "filename" a folder, and "_doc/" stands for the app's documents
  // folder, as the parent_path check below confirms.
  const json options = {{"crop", kCrop["crop"]}, {"filename", "_doc/crops/"}};
  const fs::path folder = fs::path(app()->appInfo().documentPath) / "crops";
  fs::create_directories(folder);
  // A crop of this very second already wrote its file.
  char name[40];
  // "%.0f" rounds to the nearest whole second: 1000.4 gives "1000.jpg", 1000.6 gives "1001.jpg".
  std::snprintf(name, sizeof name, "%.0f.jpg", Clock::timeIntervalSince1970());
  const std::string earlier = (folder / name).string();
  // The temporary stream closes at the end of this statement, so the 12 bytes of "earlier crop"
  // are on disk before the first pick.
  std::ofstream(earlier) << "earlier crop";
  pick("first", options);
  editorSucceeds(pictureOf(300, 200));
  pick("second", options);
  editorSucceeds(pictureOf(300, 200));
  const json first = answerTo("first"), second = answerTo("second");
  ASSERT_TRUE(first.contains("files")) << first;
  ASSERT_TRUE(second.contains("files")) << second;
  EXPECT_NE(pathOf(first["files"][0]), pathOf(second["files"][0]));
  EXPECT_NE(pathOf(first["files"][0]), earlier);
  EXPECT_EQ(fs::path(pathOf(first["files"][0])).parent_path(), folder);
  EXPECT_EQ(readFileBytes(earlier)->size(), 12u) << "the earlier file is left alone";
}

TEST_F(ZPGalleryCropTest, TheEditorsCancelPopsItAndThePickerStays) {
  auto picker = pick("cb", kCrop);
  ASSERT_TRUE(picker);
  // A plain view controller is enough, since the callback only has to pop the controller it is
  // given.
  auto editor = std::make_shared<UIViewController>();
  picker->pushViewController(editor, false);
  runUntilIdle();
  VNQMImageManager::manager()->cropCancelCallback()(editor);
  runUntilIdle();
  advance(0.4);
  EXPECT_NE(picker->topViewController(), editor);
  EXPECT_EQ(shown(), picker);
  EXPECT_TRUE(gallery()->hasPendingOperation());
  EXPECT_TRUE(answersTo("cb").empty());
  // A user may open the editor again from the same picker, so unlike the success and failure,
  // which are taken when used, this callback must survive its call.
  EXPECT_TRUE(VNQMImageManager::manager()->cropCancelCallback()) << "the cancel stays";
}

TEST_F(ZPGalleryCropTest, FailuresAnswerMinusFiveAndClose) {
  // The editor's failure, a picture that gives no data, and a folder pages may not write to.
  TempDir outside;
  // The case's name is also its callback id, so answerTo counts each case's answers apart.
  const std::pair<const char*, json> cases[] = {
      {"fail", kCrop}, {"empty", kCrop}, {"outside", {{"crop", kCrop["crop"]}, {"filename", outside.path() + "/"}}}};
  for (const auto& [how, options] : cases) {
    SCOPED_TRACE(how);
    // From the second case on, this also shows that the failure before it freed the gallery for
    // another pick.
    ASSERT_TRUE(pick(how, options));
    if (std::string(how) == "fail") {
      DispatchQueue::global()->async([] {
        if (auto fail = VNQMImageManager::manager()->takeCropOutcomeCallbacks().fail) fail(NSError{"zeli.crop.error", -1, {}});
      });
      runUntilIdle();
      advance(0.4);
    } else {
      // A null picture is the one without data; the "outside" case gets a good one, so that only
      // its folder can make it fail.
      editorSucceeds(std::string(how) == "empty" ? nullptr : pictureOf(300, 200));
    }
    EXPECT_EQ(answerTo(how), json({{"error", -5}}));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(gallery()->hasPendingOperation());
  }
  EXPECT_TRUE(fs::is_empty(outside.path())) << "nothing written outside";
}
