/*
 * Runs the video editor on a simulated device against a small clip written to disk, and checks
 * what the toolbar, the menus, the playback state and the delegate show after an action. A test
 * opens an editor through the fixture, which sets attributes before the view loads and then lets
 * queued work and animations finish. From there it calls the editor's actions or the callbacks a
 * bar would send, and moves the clock by hand before looking at the result. Delegate calls and
 * assertion messages are collected as strings, so that their content, and where it matters their
 * order, can be compared.
 */
#include "editor/video/controller/HXVideoEditingController.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "editor/photo/bars/HXBarsTesting.h"
#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/controller/HXEasyNoticeBar.h"
#include "editor/photo/stickers/HXStickerBar.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXAudioTrackBar.h"
#include "editor/video/HXVideoClipToolbar.h"
#include "editor/video/HXVideoClippingView.h"
#include "editor/video/HXVideoEdit.h"
#include "editor/video/HXVideoEditingView.h"
#include "editor/video/controller/HXVideoEditingControllerDelegate.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace fs = std::filesystem;

namespace {
// Records what the editor reports. Both methods answer done, which counts as implemented, so a
// cancel ends at didCancel and the second cancel form, left at its default here, is not needed.
class Delegate : public HXVideoEditingControllerDelegate {
 public:
  std::vector<std::string> calls;
  // The edit of the latest finish, null when nothing was edited. It is kept so that a test can
  // hand it to a second editor and reopen it.
  std::shared_ptr<HXVideoEdit> edit;
  std::optional<Done> hx_VideoEditingControllerDidFinishPhotoEdit(HXVideoEditingController&,
                                                                  const std::shared_ptr<HXVideoEdit>& e) override {
    edit = e;
    // The comma operator records the call first and then yields done as the return value.
    return calls.push_back(e ? "didFinish edit" : "didFinish nil"), done;
  }
  std::optional<Done> hx_VideoEditingControllerDidCancel(HXVideoEditingController&) override {
    return calls.push_back("didCancel"), done;
  }
};

class HXVideoEditingControllerTest : public UIKitFixture {
 protected:
  // The sandbox home moves into the temp directory, so files the editor puts there stay with the
  // test. The class is removed from the tips manager because tips show once, and an earlier test
  // would otherwise use them up. The clip has 20 frames at 5 per second, so it lasts 4 s, longer
  // than the minimum trims used below.
  void SetUp() override {
    UIKitFixture::SetUp();
    NSSandbox::setHome(dir.file("sandbox"));
    HXTipsGuideManager::manager().removeClass("HXVideoEditingController");
    VideoFixture fixture;
    fixture.width = 128, fixture.height = 72, fixture.fps = 5, fixture.frames = 20;
    ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("clip.mp4"), fixture));
  }
  // A test's handler may capture its local vector by reference, and that vector is gone by now, so
  // the handler is dropped before the base fixture tears down.
  void TearDown() override {
    NSAssertionHandler::setHandler(nullptr);
    UIKitFixture::TearDown();
  }
  // The callback runs before the window gets its new root, so operation types, attributes and an
  // edit are in place when the view loads. The video URL is set after the callback, also when the
  // callback has set an edit. Calling this again replaces the root controller and nav, so checks
  // on nav refer to the editor opened last. The half second at the end covers the opening
  // animations.
  std::shared_ptr<HXVideoEditingController> open(const std::function<void(HXVideoEditingController&)>& setUp = nullptr) {
    auto editor = HXVideoEditingController::init();
    editor->setDelegate(delegate);
    if (setUp) setUp(*editor);
    editor->setVideoURL("file://" + dir.file("clip.mp4"), nullptr);
    nav = UINavigationController::initWithRootViewController(editor);
    nav->setNavigationBarHidden(true);
    window()->setRootViewController(nav);
    runUntilIdle();
    advance(0.5);
    return editor;
  }
  // Adds up the tag comparisons as 0 or 1, so a bar opened twice would give 2 where textBar()
  // would still return just one.
  static int textBars(HXVideoEditingController& e) {
    int n = 0;
    for (const auto& sub : e.view()->subviews()) n += sub->tag() == HXVideoEditingController::kTextBarTag;
    return n;
  }
  // Searches the window, not the editor's view, because the notice is placed there. With several
  // notices the last in subview order is returned.
  std::shared_ptr<HXEasyNoticeBar> notice() {
    std::shared_ptr<HXEasyNoticeBar> found;
    for (const auto& sub : window()->subviews())
      if (auto n = std::dynamic_pointer_cast<HXEasyNoticeBar>(sub)) found = n;
    return found;
  }

  // Declared before the other members and so destroyed after them: the clip's directory outlasts
  // the navigation controller and the delegate held here.
  TempDir dir;
  // The editor refers to its delegate weakly, so the fixture has to own it.
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<UINavigationController> nav;
};
}  // namespace

// Toolbar tags are numbered apart from the operation bits: the mask 0x7f stays below 128, yet the
// tools it selects include tags 128 and 256. The expected lists are in display order, not in
// numeric order or the order in which the bits were combined.
TEST_F(HXVideoEditingControllerTest, TheToolbarItemsFollowTheOperationBitsAndTipsComeOnlyPastSix) {
  auto all = open();
  EXPECT_EQ(HXToolbarMainTags(*all->edit_toolBar()), (std::vector<int64_t>{1, 2, 4, 128, 32, 256, 64}));
  EXPECT_TRUE(HXTipsGuideShowsUnder(*nav->view())) << "seven tools scroll";
  Device::current().touchscreen().tap({195, 800});  // on the tool bar the tips point at
  advance(1);
  EXPECT_FALSE(HXTipsGuideShowsUnder(*nav->view())) << "a tap lets the tips go";
  EXPECT_EQ(all->edit_naviBar()->frame().size.height, 44 + window()->safeAreaInsets().top);
  EXPECT_TRUE(all->videoEditingView()->clippingView()->isPlaying());

  auto again = open();
  EXPECT_FALSE(HXTipsGuideShowsUnder(*nav->view())) << "the tips show once";

  // Makes the tips due again. Without this the check below would pass simply because they had been
  // shown before, and would say nothing about six tools being too few.
  HXTipsGuideManager::manager().removeClass("HXVideoEditingController");
  auto six = open([](HXVideoEditingController& e) { e.setOperationType(0x7f & ~HXVideoEditOperationTypeSticker); });
  EXPECT_EQ(HXToolbarMainTags(*six->edit_toolBar()), (std::vector<int64_t>{1, 4, 128, 32, 256, 64}));
  EXPECT_FALSE(HXTipsGuideShowsUnder(*nav->view()));
  auto some = open([](HXVideoEditingController& e) {
    e.setOperationType(HXVideoEditOperationTypeAudio | HXVideoEditOperationTypeFilter | HXVideoEditOperationTypeRate);
  });
  EXPECT_EQ(HXToolbarMainTags(*some->edit_toolBar()), (std::vector<int64_t>{128, 32, 256}));
}

// When trimming is the sole tool, leaving the clip menu ends the whole edit. Its OK goes the way
// of the editor's OK, here with null since nothing was changed, and its cancel is reported as a
// cancel.
TEST_F(HXVideoEditingControllerTest, AClipOnlyEditorEndsWithTheClipToolbar) {
  const bool ok[] = {false, true};
  for (bool finish : ok) {
    // The delegate is shared by both rounds, so the first round's call must not count in the
    // second.
    delegate->calls.clear();
    auto editor = open([](HXVideoEditingController& e) {
      e.setOperationType(HXVideoEditOperationTypeClip);
      e.setDefaultOperationType(HXVideoEditOperationTypeClip);
    });
    auto editing = editor->videoEditingView();
    EXPECT_TRUE(editing->isClipping());
    auto bar = editor->edit_clipping_toolBar();
    ASSERT_TRUE(bar && bar->superview());
    EXPECT_FALSE(editor->singleTapRecognizer()->isEnabled());
    EXPECT_TRUE(editor->isHideNaviBar()) << "the clip menu toggles the bars";
    if (finish) editor->hx_videoClipToolbarDidFinish(*bar);
    else editor->hx_videoClipToolbarDidCancel(*bar);
    runUntilIdle();
    advance(0.5);
    EXPECT_FALSE(editing->isClipping());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{finish ? "didFinish nil" : "didCancel"}) << finish;
  }
}

// The default tools are a set of bits of which one is opened, and the remainder is dropped: draw
// with text opens draw and leaves 0 to open. Trimming is the exception, as it keeps one more tool
// waiting until its menu closes.
TEST_F(HXVideoEditingControllerTest, ClipFirstThenOneMoreToolWhileDrawAndTextOpensOnlyDraw) {
  auto both = open([](HXVideoEditingController& e) {
    e.setDefaultOperationType(HXVideoEditOperationTypeDraw | HXVideoEditOperationTypeText);
  });
  EXPECT_TRUE(drawEnable(*both->videoEditingView()));
  EXPECT_EQ(textBars(*both), 0) << "text is not opened";
  EXPECT_EQ(both->initSelectedOperationType(), 0u);

  auto clipFirst = open([](HXVideoEditingController& e) {
    e.setDefaultOperationType(HXVideoEditOperationTypeClip | HXVideoEditOperationTypeDraw);
  });
  EXPECT_TRUE(clipFirst->videoEditingView()->isClipping());
  EXPECT_FALSE(HXTipsGuideShowsUnder(*nav->view())) << "no tips while a clip-first editor trims";
  EXPECT_FALSE(drawEnable(*clipFirst->videoEditingView()));
  clipFirst->hx_videoClipToolbarDidFinish(*clipFirst->edit_clipping_toolBar());
  advance(0.5);
  EXPECT_TRUE(drawEnable(*clipFirst->videoEditingView())) << "leaving the clip menu opens the next tool";
  EXPECT_TRUE(delegate->calls.empty()) << "not a clip-only editor";
}

TEST_F(HXVideoEditingControllerTest, TheTextBarOpensOnceAndTheAudioBarAppliesItsList) {
  auto editor = open();
  editor->showTextBarController(nullptr);
  // The second call must change nothing. A second bar would make the count 2, and a second toggle
  // of the bars would bring them back, failing the check on isHideNaviBar.
  editor->showTextBarController(nullptr);
  advance(0.5);
  EXPECT_EQ(textBars(*editor), 1);
  EXPECT_TRUE(editor->isHideNaviBar());
  editor->hx_textBarControllerDidCancel(*editor->textBar());
  advance(0.5);
  EXPECT_EQ(textBars(*editor), 0);
  EXPECT_FALSE(editor->isHideNaviBar());

  editor->hx_editToolbarMainDidSelectAtIndex(*editor->edit_toolBar(), HXEditToolbarTypeAudio);
  advance(0.5);
  auto bar = editor->audioTrackBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->frame().origin.y, 0);
  EXPECT_FALSE(editor->singleTapRecognizer()->isEnabled());
  EXPECT_FALSE(editor->videoEditingView()->clippingView()->isPlaying());
  // The default item stands for the video's own sound. Disabling it in the list handed back is
  // what mutes the original track, as muteOriginal shows below.
  auto own = HXAudioItem::defaultAudioItem();
  own->setIsEnable(false);
  editor->hx_audioTrackBar(*bar, {own});
  advance(0.5);
  EXPECT_FALSE(bar->superview());
  EXPECT_TRUE(editor->singleTapRecognizer()->isEnabled());
  EXPECT_TRUE(editor->videoEditingView()->clippingView()->muteOriginal());
  EXPECT_TRUE(editor->videoEditingView()->clippingView()->isPlaying());
}

// The limit is 0.999, so 1.0 itself is accepted. The refused 0.5 leaves the old value of 1.0 in
// place, while 1.5 also reaches the editing view, although that was built before the call.
TEST_F(HXVideoEditingControllerTest, TheMinimumClippingDurationTakesOnlyValuesAboveOne) {
  auto editor = open();
  editor->setMinClippingDuration(0.5);
  EXPECT_EQ(editor->minClippingDuration(), 1.0);
  EXPECT_EQ(editor->videoEditingView()->minClippingDuration(), 1.0);
  editor->setMinClippingDuration(1.5);
  EXPECT_EQ(editor->minClippingDuration(), 1.5);
  EXPECT_EQ(editor->videoEditingView()->minClippingDuration(), 1.5);
}

TEST_F(HXVideoEditingControllerTest, AttributesOfTheWrongTypeAreReportedAndTheEditorGoesOn) {
  std::vector<std::string> reasons;
  // Installed before the editor opens, because the attributes are read while the view is being
  // built and the reports come then.
  NSAssertionHandler::setHandler([&](const std::string&, const std::string& reason) { reasons.push_back(reason); });
  auto editor = open([&](HXVideoEditingController& e) {
    e.setOperationAttrs({{HXVideoEditDrawColorAttributeName, std::string("red")},
                         {HXVideoEditAudioMuteAttributeName, std::string("yes")},
                         {HXVideoEditRateAttributeName, std::string("fast")},
                         {HXVideoEditAudioUrlsAttributeName, HXVideoEditList{HXVideoEditURL{"file://" + dir.file("a.wav")}, 3.0}},
                         {HXVideoEditFilterAttributeName, 404.0}});
  });
  const std::vector<std::string> expected = {
      "The value of key HXVideoEditAudioUrlsAttributeName can only contain NSURL.",
      "The type corresponding to this key HXVideoEditDrawColorAttributeName is HXVideoEditOperationSubType",
      "The type corresponding to this key HXVideoEditRateAttributeName is double",
      "The type corresponding to this key HXVideoEditAudioMuteAttributeName is BOOL",
  };
  // Looks for each message by membership, so the order in which the editor reads its attributes
  // may change without breaking the test.
  for (const auto& reason : expected)
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), reason), reasons.end()) << reason;
  // The wrong values read as nothing; the editor is built and the rest applies.
  auto editing = editor->videoEditingView();
  ASSERT_TRUE(editing && editing->audioUrls());
  // One valid URL gives two items: the video's own sound comes first, then the file, titled by its
  // name without the extension.
  ASSERT_EQ(editing->audioUrls()->size(), 2u) << "the entry that is no URL is skipped";
  EXPECT_EQ(editing->audioUrls()->at(1)->title(), "a");
  EXPECT_TRUE(editing->audioUrls()->at(0)->isEnable());
  EXPECT_EQ(editing->rate(), 0.0f + 1);
  EXPECT_EQ(getFilterType(*editing), 5);

  // Cleared so that the final comparison can be exact. It then also proves that a rate of 3, which
  // has the right type but lies out of range, and a missing minimum fall back to 1 without a
  // report.
  reasons.clear();
  HXVideoEditingController::init()->setOperationAttrs({});
  // This editor is not put in a window: the typed reads depend on the attributes alone.
  auto reader = HXVideoEditingController::init();
  reader->setOperationAttrs({{HXVideoEditAudioUrlsAttributeName, 1.0},
                             {HXVideoEditStickerContentsAttributeName, 2.0},
                             {HXVideoEditRateAttributeName, 3.0},
                             {HXVideoEditClipMaxDurationAttributeName, 0.25}});
  EXPECT_FALSE(reader->operationArrayURLForKey(HXVideoEditAudioUrlsAttributeName));
  EXPECT_FALSE(reader->operationArrayForKey(HXVideoEditStickerContentsAttributeName));
  EXPECT_EQ(reader->operationDoubleForKey(HXVideoEditRateAttributeName), 1) << "3 reads as 1";
  EXPECT_EQ(reader->operationDoubleForKey(HXVideoEditClipMinDurationAttributeName), 1) << "absent minimum";
  EXPECT_EQ(reader->operationDoubleForKey(HXVideoEditClipMaxDurationAttributeName), 0.25);
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "The type corresponding to this key HXVideoEditAudioUrlsAttributeName is NSArray<NSURL *>*",
                         "The type corresponding to this key HXVideoEditStickerContentsAttributeName is NSArray"}));
}

TEST_F(HXVideoEditingControllerTest, AnExportErrorShowsTheErrorNoticeAndTheEditorStays) {
  auto editor = open();
  editor->videoEditingView()->setRate(2);  // an edit to render
  // The clip goes after the editor has opened it, so playback has started and it is the export
  // that fails. The changed rate matters too, since an unedited video would be reported as null
  // without rendering.
  std::filesystem::remove(dir.file("clip.mp4"));
  editor->finishButtonClick();
  runUntilIdle();
  advance(0.5);
  EXPECT_TRUE(delegate->calls.empty()) << "the delegate hears nothing";
  auto shown = notice();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->config()->type, HXEasyNoticeBarTypeError);
  EXPECT_FALSE(editor->progressHUD()->superview()) << "the overlay is hidden";
  EXPECT_TRUE(editor->videoEditingView()->clippingView()->isPlaying()) << "playback resumes";
}

TEST_F(HXVideoEditingControllerTest, OKWithARateRendersTheFileAndReportsTheEdit) {
  auto editor = open([](HXVideoEditingController& e) { e.setOperationAttrs({{HXVideoEditRateAttributeName, 2.0}}); });
  EXPECT_EQ(editor->videoEditingView()->rate(), 2);
  editor->finishButtonClick();
  runUntilIdle();
  ASSERT_EQ(delegate->calls, std::vector<std::string>{"didFinish edit"});
  ASSERT_TRUE(delegate->edit);
  // The 4 s clip played at rate 2 lasts 4 / 2 = 2 s.
  EXPECT_NEAR(delegate->edit->duration(), 2.0, 0.1);
  EXPECT_TRUE(delegate->edit->editData());
  EXPECT_TRUE(std::filesystem::exists(delegate->edit->editFinalURL().substr(7)));

  // Reopened, the edit keeps its rate over the attribute.
  auto again = open([&](HXVideoEditingController& e) {
    e.setOperationAttrs({{HXVideoEditRateAttributeName, 0.5}});
    e.setVideoEdit(delegate->edit);
  });
  EXPECT_EQ(again->videoEditingView()->rate(), 2);
}

TEST_F(HXVideoEditingControllerTest, TheStickerToolOpensTheBarAndAChosenPictureBecomesASticker) {
  SimulatedPhotoLibrary::current().reset();
  // With access to the photo library denied, the default bar is still expected to list its album
  // tab beside the default one.
  SimulatedPhotoLibrary::current().setPermission(PhotoLibraryPermission::Denied);
  fs::create_directories(dir.file("mine"));
  // The content is no real picture. The files are there to be listed, and give the tab its two
  // entries, counted further down.
  std::ofstream(dir.file("mine/1.png")) << "x";
  std::ofstream(dir.file("mine/2.png")) << "x";
  auto tabs = HXVideoEditList{HXStickerContent::stickerContentWithTitle(
      "Mine", {*NSURL::URLWithString("file://" + dir.file("mine"))})};
  struct Case {
    const char* what;
    HXVideoEditAttributes attrs;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"the attribute's tabs", {{HXVideoEditStickerContentsAttributeName, tabs}}, {"Mine"}},
      {"without it the default two", {}, {"默认", "相册"}},
  };
  for (const auto& c : cases) {
    auto editor = open([&](HXVideoEditingController& e) { e.setOperationAttrs(c.attrs); });
    editor->hx_editToolbarMainDidSelectAtIndex(*editor->edit_toolBar(), HXEditToolbarTypeSticker);
    advance(0.5);
    runUntilIdle();
    auto bar = editor->edit_sticker_toolBar();
    ASSERT_TRUE(bar) << c.what;
    EXPECT_TRUE(editor->isHideNaviBar()) << c.what << ": the bars toggled first";
    const double h = editor->view()->bounds().size.height;
    // The bar is 370 high plus 34 for the bottom inset and sits flush with the lower edge: in a
    // view 844 high it would start at 844 - 404 = 440.
    EXPECT_EQ(bar->frame(), CGRectMake(0, h - 370 - 34, 390, 370 + 34)) << c.what;
    ASSERT_TRUE(bar->stickerDisplayView()) << c.what;
    std::vector<std::string> titles;
    for (const auto& t : bar->stickerDisplayView()->titles()) titles.push_back(t->title().value_or(""));
    EXPECT_EQ(titles, c.titles) << c.what;
  }

  // The choice: a sticker on the video's sticker layer, the bars back, the bar closed and cached.
  auto editor = open([&](HXVideoEditingController& e) { e.setOperationAttrs({{HXVideoEditStickerContentsAttributeName, tabs}}); });
  editor->changeStickerMenu(true, false);
  runUntilIdle();
  auto bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar && bar->stickerDisplayView());
  // Taken once and used for both choices, so the count of 0 after the null picture and 1 after the
  // real one refer to the same layer.
  const auto layer = editor->videoEditingView()->clippingView()->stickerView();
  ASSERT_TRUE(layer);
  // A null picture still closes the bar and leaves its cache behind, which the next opening relies
  // on.
  editor->hx_stickerBar(*bar, nullptr);
  advance(0.5);
  EXPECT_EQ(layer->subviews().size(), 0u) << "no picture, no sticker";
  EXPECT_FALSE(editor->edit_sticker_toolBar());
  ASSERT_TRUE(editor->stickerBarCacheResource());

  editor->changeStickerMenu(true, false);
  runUntilIdle();
  bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar && bar->stickerDisplayView());
  // A bar built from the cache gets no titles to load. Its one tab and two stickers are already
  // there as contents.
  EXPECT_TRUE(bar->allStickerTitles().empty()) << "made again from the cache";
  ASSERT_EQ(bar->stickerDisplayView()->contents().size(), 1u);
  EXPECT_EQ(bar->stickerDisplayView()->contents()[0].size(), 2u);
  // 40 by 40 pixels at 4 bytes each, 6400 bytes in all, every one 255: an opaque white square.
  std::vector<uint8_t> px(40 * 40 * 4, 255);
  editor->hx_stickerBar(*bar, UIImage::imageWithCGImage(CGImage::withPixels(40, 40, std::move(px))));
  advance(0.5);
  EXPECT_EQ(layer->subviews().size(), 1u);
  EXPECT_FALSE(editor->edit_sticker_toolBar());
}
