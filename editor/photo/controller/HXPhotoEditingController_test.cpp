/*
 * Drives the photo editor on a simulated screen, keyboard and clock, and checks what it shows,
 * draws and reports back. A test usually gets its editor from open(), which configures it, hands
 * it a picture, puts it in the window and waits for pending work to finish. The test then touches,
 * types or calls the editor directly, and reads the outcome from the view tree, the delegate's
 * list of calls or rendered pixels. Bars, clipping and stickers change over time, so advance() has
 * to run between an action and a check that depends on its end. The string table and the tips
 * manager outlive a test, so TearDown puts them back.
 */
#include "editor/photo/controller/HXPhotoEditingController.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXBarsTesting.h"
#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/HXExtraAspectRatio.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/bars/YRPickColorView.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/controller/HXEasyNoticeBar.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/filters/YRFilterBar.h"
#include "editor/photo/filters/YRFilterModel.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBar.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXGridView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// An opaque grey picture.
std::shared_ptr<UIImage> plain(int w, int h, uint8_t level = 200) {
  // Fills the four bytes of a pixel alike and then overwrites each fourth one, the alpha, with
  // 255. Widening w before the product keeps the arithmetic in size_t rather than int.
  std::vector<uint8_t> px(size_t(w) * h * 4, level);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Keeps the calls in order, as text, so that a test can compare the whole sequence at once. Both
// cancel methods answer through an optional, and an empty one tells the editor that this delegate
// has no answer to give.
class Delegate : public HXPhotoEditingControllerDelegate {
 public:
  bool answersDidCancel = true;
  std::vector<std::string> calls;
  std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController&) override {
    // Returns before recording, so a refused question leaves nothing in the list and only the
    // editor's next question shows up there.
    if (!answersDidCancel) return std::nullopt;
    return calls.push_back("didCancel"), done;
  }
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController&, const std::shared_ptr<HXPhotoEdit>&) override {
    calls.push_back("didFinish");
  }
  std::optional<Done> hx_PhotoEditingControllerDidCancelPhotoEdit(HXPhotoEditingController&,
                                                                  const std::shared_ptr<HXPhotoEdit>& edit) override {
    // The comma operator records the call first and then yields done as the answer. The text tells
    // whether an edit came with the call.
    return calls.push_back(edit ? "didCancelPhotoEdit edit" : "didCancelPhotoEdit nil"), done;
  }
};

// Rounds instead of truncating, so a component stored as 235 / 255 reads back as 235 even when the
// floating-point product falls slightly below it.
std::string rgb(const UIColor& c) {
  return std::to_string(std::lround(c.red * 255)) + "," + std::to_string(std::lround(c.green * 255)) + "," +
         std::to_string(std::lround(c.blue * 255));
}

// Holds what the tests share: a recording delegate, the navigation controller of the editor opened
// last, and helpers for touches and for reaching the layers inside the editor.
class HXPhotoEditingControllerTest : public UIKitFixture {
 protected:
  void TearDown() override {
    // Tests here load their own strings and switch the tips off. Without these resets such changes
    // would carry over into the next test in the same process.
    VNLocalizable::load(nlohmann::json::object());
    HXTipsGuideManager::TEST_reset();
    UIKitFixture::TearDown();
  }
  // Made with init, the set-up done as the openers do, then loaded in a navigation controller.
  std::shared_ptr<HXPhotoEditingController> open(const std::function<void(HXPhotoEditingController&)>& setUp = nullptr,
                                                 std::shared_ptr<UIImage> image = nullptr) {
    auto editor = HXPhotoEditingController::init();
    editor->setNaviHeight(64);
    editor->setDelegate(delegate_);
    // Runs before the picture is set, so a test can choose the order of tools and picture itself.
    // That order matters: an animated picture takes a tool away from a set chosen before it.
    if (setUp) setUp(*editor);
    // A picture given by setUp stays. Setting the default one over it would undo the case under
    // test.
    if (!editor->editImage()) editor->setEditImage(image ? image : plain(600, 400));
    // Opening again within one test replaces the navigation controller and the window's root, so a
    // loop over cases starts each row with a new editor on screen.
    nav_ = UINavigationController::initWithRootViewController(editor);
    nav_->setNavigationBarHidden(true);
    window()->setRootViewController(nav_);
    runUntilIdle();
    return editor;
  }
  // The drawing and sticker layers sit in the zooming view, which sits in the clipping view. No
  // step is checked for null, so the editor's view has to be built before this is called.
  static std::shared_ptr<HXDrawView> drawLayer(HXPhotoEditingController& e) {
    return e.EditingView()->clippingView()->zoomingView()->drawView();
  }
  static std::shared_ptr<HXStickerView> stickerLayer(HXPhotoEditingController& e) {
    return e.EditingView()->clippingView()->zoomingView()->stickerView();
  }
  // Draws a shallow V. stroke(420) goes from (100, 420) down to (200, 430) and up to (300, 420),
  // which tells the pixel checks where to look for paint.
  void stroke(double y) {
    Device::current().touchscreen().drag({{100, y}, {200, y + 10}, {300, y}}, 0.3);
    runUntilIdle();
  }
  void tapAt(CGPoint p) {
    Device::current().touchscreen().tap({p.x, p.y});
    runUntilIdle();
  }
  void tapTitle(const std::string& title) {
    auto point = UIApplication::sharedApplication()->locateTitle(title);
    // A failed ASSERT in a helper leaves only the helper, so the calling test runs on without the
    // tap and its own checks fail after this one.
    ASSERT_TRUE(point) << title;
    tapAt({point->first, point->second});
  }

  // Owned by the fixture, so the delegate lives through the whole test whatever kind of reference
  // the editor keeps to it.
  std::shared_ptr<Delegate> delegate_ = std::make_shared<Delegate>();
  std::shared_ptr<UINavigationController> nav_;
};

// Each row gives a set-up and the tools that must result. It covers the full set, a chosen set,
// and that same set combined with an animated picture in both orders.
TEST_F(HXPhotoEditingControllerTest, TheToolbarFollowsTheOperationSet) {
  auto animated = [] {
    // Three frames of different greys make the picture truly animated.
    return UIImage::animatedImageWithImages({plain(60, 40, 10), plain(60, 40, 100), plain(60, 40, 200)}, 0.3);
  };
  struct Case {
    const char* name;
    std::function<void(HXPhotoEditingController&)> setUp;
    HXPhotoEditOperationType operations;
    // In toolbar order, which is not numeric order: 128 stands before 16 in the full set.
    std::vector<int64_t> tags;
    bool splashMenu;
  };
  // 45 is 32 + 8 + 4 + 1, yet the toolbar shows 1, 4, 8 and 16, so tags and operation bits are not
  // the same numbers. Setting an animated picture afterwards takes 8 away and leaves 37, and the
  // splash menu goes with it. Choosing 45 after the picture brings both back.
  const Case cases[] = {
      {"init", nullptr, HXPhotoEditOperationTypeAll, {1, 2, 4, 8, 128, 16}, true},
      {"45", [](HXPhotoEditingController& e) { e.setOperationType(45); }, 45, {1, 4, 8, 16}, true},
      {"45 before an animated picture", [&](HXPhotoEditingController& e) {
         e.setOperationType(45);
         e.setEditImage(animated());
       }, 37, {1, 4, 16}, false},
      {"45 after an animated picture", [&](HXPhotoEditingController& e) {
         e.setEditImage(animated());
         e.setOperationType(45);
       }, 45, {1, 4, 8, 16}, true},
  };
  for (const auto& c : cases) {
    auto editor = open(c.setUp);
    auto toolbar = editor->edit_toolBar();
    EXPECT_EQ(editor->operationType(), c.operations) << c.name;
    EXPECT_EQ(HXToolbarMainTags(*toolbar), c.tags) << c.name;
    // Up to six items share the bar's width equally: four tools take a quarter each and six take a
    // sixth. A longer set would keep the width of a sixth and scroll.
    EXPECT_DOUBLE_EQ(toolbar->edit_scrollMenu()->itemSize().width,
                     toolbar->bounds().size.width / double(std::min<size_t>(c.tags.size(), 6)))
        << c.name;
    EXPECT_EQ(toolbar->edit_splashMenu() != nullptr, c.splashMenu) << c.name;
    editor->view()->setNeedsLayout();
    runUntilIdle();
    EXPECT_FALSE(HXTipsGuideShowsUnder(*nav_->view())) << c.name << ": six tools or fewer fit without scrolling";
  }
}

// Draw colours 1 and 14 are accepted, while 0 and 15 fall back to the same red as having no
// attribute. Brush 55 gives a stamp, and 57 falls back to the paint brush.
TEST_F(HXPhotoEditingControllerTest, AttributesSetTheFirstColourBrushAndRatio) {
  struct Case {
    HXPhotoEditAttributes attrs;
    std::string color;  // the editing view's draw colour
    std::string brush;  // the brush kind, and for stamps its patterns and scale
  };
  const Case cases[] = {
      {{}, "235,51,16", "HXPaintBrush"},
      {{{HXPhotoEditDrawColorAttributeName, 0.0}}, "235,51,16", "HXPaintBrush"},
      {{{HXPhotoEditDrawColorAttributeName, 15.0}}, "235,51,16", "HXPaintBrush"},
      {{{HXPhotoEditDrawColorAttributeName, 1.0}}, "255,255,255", "HXPaintBrush"},
      {{{HXPhotoEditDrawColorAttributeName, 14.0}}, "236,36,179", "HXPaintBrush"},
      {{{HXPhotoEditDrawBrushAttributeName, 55.0}}, "235,51,16",
       "HXStampBrush brush/fruit/1@2x.png..brush/fruit/6@2x.png scale 8"},
      {{{HXPhotoEditDrawBrushAttributeName, 57.0}}, "235,51,16", "HXPaintBrush"},
  };
  for (const auto& c : cases) {
    // The lambda captures the row by reference. This holds because open() runs it before
    // returning.
    auto editor = open([&](HXPhotoEditingController& e) { e.setOperationAttrs(c.attrs); });
    auto color = hx_drawLineColor(*editor->EditingView()->clippingView()->zoomingView());
    ASSERT_TRUE(color);
    EXPECT_EQ(rgb(*color), c.color);
    auto brush = drawLayer(*editor)->brush();
    std::string kind = brush->className();
    if (auto stamp = std::dynamic_pointer_cast<HXStampBrush>(brush)) {
      // Puts the stamp's first and last pattern, scale and count into one string. The suffix
      // appears only when the count is not six, so a wrong count fails the comparison below with a
      // readable message.
      kind += " " + stamp->patterns().front() + ".." + stamp->patterns().back() + " scale " +
              std::to_string(int(stamp->scale())) + (stamp->patterns().size() == 6 ? "" : " (not six)");
      EXPECT_TRUE(editor->edit_toolBar()->draw_colorSlider()->isHidden()) << "stamps take no colour";
    }
    EXPECT_EQ(kind, c.brush);
  }
}

// 503 alone preselects ratio 4. The same value together with a custom list of ratios gives 0, and
// so does 508.
TEST_F(HXPhotoEditingControllerTest, TheCropRatioAttributeOpensTheFirstClipping) {
  struct Case {
    HXPhotoEditAttributes attrs;
    uint64_t ratio;
  };
  const Case cases[] = {
      {{{HXPhotoEditCropAspectRatioAttributeName, 503.0}}, 4},
      {{{HXPhotoEditCropAspectRatioAttributeName, 503.0},
        {HXPhotoEditCropExtraAspectRatioAttributeName,
         HXPhotoEditExtraAspectRatios{HXExtraAspectRatio::extraAspectRatioWithWidth(2, 1)}}}, 0},
      {{{HXPhotoEditCropAspectRatioAttributeName, 508.0}}, 0},
  };
  for (const auto& c : cases) {
    auto editor = open([&](HXPhotoEditingController& e) { e.setOperationAttrs(c.attrs); });
    editor->edit_toolBar()->selectMainMenuIndex(HXEditToolbarTypeCrop);
    // Clipping does not open at once, so the grid is read a second after the tool is chosen.
    advance(1);
    auto grid = editor->EditingView()->gridView();
    ASSERT_TRUE(editor->EditingView()->isClipping());
    EXPECT_EQ(grid->aspectRatio(), c.ratio);
    // The guard also protects the lookup: with a ratio of 0, the unsigned c.ratio - 1 would wrap
    // round to a huge index. For 4 it reads place 3.
    if (c.ratio == 4) {
      EXPECT_EQ(grid->aspectRatioDescs().at(c.ratio - 1), "4x3") << "list place p is index p + 1";
    }
  }
}

// Three attributes hold a type their key does not accept. Each read gives the empty answer of its
// type (0, no array, false) and one assertion is reported for it. The filter's number is of the
// right type and must not add a fourth.
TEST_F(HXPhotoEditingControllerTest, AttributesOfTheWrongTypeFailTheirAssertions) {
  std::vector<std::string> reasons;
  // The handler writes into a local vector by reference, so it has to be removed before the test
  // ends.
  NSAssertionHandler::setHandler([&](const std::string&, const std::string& reason) { reasons.push_back(reason); });
  auto editor = HXPhotoEditingController::init();
  editor->setOperationAttrs({{HXPhotoEditDrawColorAttributeName, std::string("red")},
                             {HXPhotoEditCropExtraAspectRatioAttributeName, 3.0},
                             {HXPhotoEditCropCanRotateAttributeName, std::string("yes")},
                             {HXPhotoEditFilterAttributeName, 402.9}});
  EXPECT_EQ(editor->operationSubTypeForKey(HXPhotoEditDrawColorAttributeName), 0u);
  EXPECT_FALSE(editor->operationArrayForKey<HXPhotoEditExtraAspectRatios>(HXPhotoEditCropExtraAspectRatioAttributeName));
  EXPECT_FALSE(editor->operationBOOLForKey(HXPhotoEditCropCanRotateAttributeName));
  // Removed while the vector is still alive. The checks in between are EXPECTs, which do not
  // return early, so a failed one cannot leave the handler behind.
  NSAssertionHandler::setHandler(nullptr);
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "The type corresponding to this key HXPhotoEditDrawColorAttributeName is HXPhotoEditOperationSubType",
                         "The type corresponding to this key HXPhotoEditCropExtraAspectRatioAttributeName is NSArray",
                         "The type corresponding to this key HXPhotoEditCropCanRotateAttributeName is BOOL"}));
  // 402.9 reads as 402. The fraction is cut off, since rounding would give 403.
  EXPECT_EQ(editor->operationSubTypeForKey(HXPhotoEditFilterAttributeName), 402u) << "the whole value";
  // What a missing flag means depends on the key: the crop ratio flag counts as allowed, the
  // drawing key as NO.
  EXPECT_TRUE(editor->operationBOOLForKey(HXPhotoEditCropCanAspectRatioAttributeName)) << "absent: allowed";
  EXPECT_FALSE(editor->operationBOOLForKey(HXPhotoEditDrawBrushAttributeName)) << "absent elsewhere: NO";
}

// initSelectedOperationType holds what is still to be opened. It drops to 0 once the tool is open,
// and also when the tool is not among those offered. When crop comes together with another tool,
// crop opens and the other one stays pending.
TEST_F(HXPhotoEditingControllerTest, TheDefaultOperationOpensOneAllowedTool) {
  auto draw = open([](HXPhotoEditingController& e) { e.setDefaultOperationType(HXPhotoEditOperationTypeDraw); });
  EXPECT_TRUE(drawEnable(*draw->EditingView()));
  EXPECT_EQ(draw->edit_toolBar()->selectMenu(), draw->edit_toolBar()->edit_drawMenu()) << "with its sub-menu";
  EXPECT_EQ(draw->initSelectedOperationType(), 0u);

  auto outside = open([](HXPhotoEditingController& e) {
    e.setOperationType(45);
    e.setDefaultOperationType(HXPhotoEditOperationTypeSticker);
  });
  // UINT64_MAX is the toolbar's value for no selected item.
  EXPECT_EQ(outside->edit_toolBar()->mainSelectAtIndex(), UINT64_MAX) << "nothing opens";
  EXPECT_EQ(outside->initSelectedOperationType(), 0u);

  // Two bits in one value: crop is served first, and drawing must not be enabled while clipping is
  // on.
  auto cropFirst = open([](HXPhotoEditingController& e) {
    e.setDefaultOperationType(HXPhotoEditOperationTypeCrop | HXPhotoEditOperationTypeDraw);
  });
  advance(1);
  EXPECT_TRUE(cropFirst->EditingView()->isClipping());
  EXPECT_FALSE(drawEnable(*cropFirst->EditingView()));
  EXPECT_EQ(cropFirst->initSelectedOperationType(), HXPhotoEditOperationTypeDraw) << "waits for the crop tool";
}

// The bars come back one second after a stroke ends, and a new stroke has to cancel the wait of
// the one before it.
TEST_F(HXPhotoEditingControllerTest, StrokesHideTheBarsUntilASecondAfterTheLast) {
  auto editor = open([](HXPhotoEditingController& e) { e.setDefaultOperationType(HXPhotoEditOperationTypeDraw); });
  stroke(400);
  EXPECT_TRUE(editor->isHideNaviBar());
  // Half a second is enough for the fade to finish, yet short of the second after which the bars
  // return.
  advance(0.5);
  EXPECT_EQ(editor->edit_naviBar()->alpha(), 0);
  EXPECT_EQ(editor->edit_toolBar()->alpha(), 0);
  EXPECT_TRUE(editor->edit_toolBar()->edit_drawMenu_revoke()->isEnabled()) << "the stroke can be undone";
  // It starts 0.5 s after the first stroke ended and lasts 0.3 s, so the first stroke's return
  // would fall 0.2 s after this one ends. Bars still hidden 0.9 s after it prove that this return
  // was cancelled.
  stroke(450);  // begins less than a second after the first ended
  advance(0.9);
  EXPECT_TRUE(editor->isHideNaviBar()) << "the first stroke's re-show was cancelled";
  advance(0.1);
  EXPECT_FALSE(editor->isHideNaviBar()) << "a second after the second stroke";
  // isHideNaviBar changes as soon as the bars are due, while the alpha needs the length of the
  // fade to reach 1.
  advance(0.3);
  EXPECT_EQ(editor->edit_naviBar()->alpha(), 1);
  EXPECT_EQ(drawLayer(*editor)->count(), 2u);
  // Waits well past the due time, so that a leftover timer changing the bars again would be
  // noticed.
  advance(3);
  EXPECT_FALSE(editor->isHideNaviBar()) << "shown once";
}

// The same point is tapped twice, to hide and to show. The third tap, at y 60, falls within the
// bar height of 64 that open() sets.
TEST_F(HXPhotoEditingControllerTest, ATapOnThePictureTogglesTheBarsButNotDuringAStroke) {
  auto editor = open();
  tapAt({195, 422});
  EXPECT_TRUE(editor->isHideNaviBar());
  tapAt({195, 422});
  EXPECT_FALSE(editor->isHideNaviBar());
  tapAt({195, 60});  // outside the picture: on the navigation bar
  EXPECT_FALSE(editor->isHideNaviBar());
  // While a stroke is under way the tap's toggle does nothing.
  editor->hx_editToolbarMainDidSelectAtIndex(*editor->edit_toolBar(), HXEditToolbarTypeDraw);
  auto& screen = Device::current().touchscreen();
  // Single samples keep the finger down, which drag() does not, so the test can act in the middle
  // of a stroke.
  screen.send({{1, TouchSample::Began, 100, 400}});
  screen.send({{1, TouchSample::Moved, 150, 420}});
  ASSERT_TRUE(isDrawing(*editor->EditingView()));
  // The stroke may have hidden the bars already, so the check compares with the value just before
  // the tap and not with a fixed one.
  const bool hidden = editor->isHideNaviBar();
  editor->singlePressed();
  EXPECT_EQ(editor->isHideNaviBar(), hidden);
  // Lifts the finger so that the stroke ends and no touch is left open when the test finishes.
  screen.send({{1, TouchSample::Ended, 150, 420}});
  runUntilIdle();
}

// The editor asks didCancel first and stops there if it gets an answer. Without one it goes on to
// didCancelPhotoEdit, here with no edit since nothing was changed.
TEST_F(HXPhotoEditingControllerTest, CancelReachesTheDelegatesFirstAnswer) {
  auto editor = open();
  tapTitle("Cancel");  // the English table's text for the cancel key
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"didCancel"});
  delegate_->calls.clear();
  delegate_->answersDidCancel = false;
  editor->cancelButtonClick();
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"didCancelPhotoEdit nil"});
}

// Built by hand because open() makes the editor the window's root, whereas this case needs it
// presented over another controller.
TEST_F(HXPhotoEditingControllerTest, APhonesPageSheetShowsTheWholeEditorAndItsCancel) {
  auto root = std::make_shared<UIViewController>();
  window()->setRootViewController(root);
  runUntilIdle();
  auto editor = HXPhotoEditingController::init();
  editor->setNaviHeight(64);
  editor->setDelegate(delegate_);
  editor->setEditImage(plain(600, 400));
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setNavigationBarHidden(true);
  // Has to be set before presenting, as UIKit reads the style when the presentation begins.
  nav->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
  root->presentViewController(nav, false);
  runUntilIdle();
  ASSERT_TRUE(editor->EditingView()) << "built in a page sheet too";
  EXPECT_TRUE(editor->edit_toolBar());
  EXPECT_TRUE(editor->edit_naviBar());
  EXPECT_TRUE(editor->isModalInPresentation()) << "the swipe is locked";
  editor->cancelButtonClick();
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"didCancel"}) << "so the delegate can leave it";
}

TEST_F(HXPhotoEditingControllerTest, ARefreshedPictureOpensClippingAgain) {
  auto editor = open();
  auto turned = plain(400, 600, 90);
  editor->refreshViewController(turned);
  advance(1);
  // Compares pointers: the editing view must hold the very picture passed in, not a copy.
  EXPECT_EQ(editor->EditingView()->image(), turned);
  EXPECT_TRUE(editor->EditingView()->isClipping());
}

// Both are expected to be ready once open() has waited for pending work. For the splash menu, a
// spinner left among its subviews would mean that its pattern is still loading.
TEST_F(HXPhotoEditingControllerTest, TheEraserAndSplashPatternsLoadWithThePicture) {
  auto editor = open();
  EXPECT_TRUE(HXEraserBrush::eraserBrushCache()) << "the eraser draws";
  auto splash = editor->edit_toolBar()->edit_splashMenu();
  ASSERT_TRUE(splash);
  for (const auto& sub : splash->subviews()) EXPECT_FALSE(dynamic_cast<UIActivityIndicatorView*>(sub.get())) << "loaded";
}

// The picture is a dark grey of 60 and the default paint has a red of 235, so the red channel
// alone tells paint from picture.
TEST_F(HXPhotoEditingControllerTest, AnEraserStrokeShowsThePictureThroughTheDrawing) {
  auto editor = open([](HXPhotoEditingController& e) { e.setDefaultOperationType(HXPhotoEditOperationTypeDraw); },
                     plain(600, 400, 60));
  advance(2);
  stroke(420);
  // Two seconds outlast the bars' one-second return and their fade, so both renderings are taken
  // with the bars settled.
  advance(2);
  auto painted = UIViewRenderer::renderScreen(1);
  // The point lies 3 above the bend of the V at (200, 430), within the width of the line.
  EXPECT_GT(painted->pixelAt(200, 427)[0], 200) << "the paint stroke";
  editor->edit_toolBar()->setDrawBrushAtIndex(5, 0);  // the eraser
  ASSERT_TRUE(std::dynamic_pointer_cast<HXEraserBrush>(drawLayer(*editor)->brush()));
  // The same path as stroke(420), so the eraser passes over the paint laid down before.
  Device::current().touchscreen().drag({{100, 420}, {200, 430}, {300, 420}}, 0.3);
  runUntilIdle();
  advance(2);
  // An eraser stroke is kept as a stroke of its own. It does not remove the one it covers, so the
  // count rises to 2.
  EXPECT_EQ(drawLayer(*editor)->count(), 2u);
  auto erased = UIViewRenderer::renderScreen(1);
  EXPECT_EQ(erased->pixelAt(200, 427)[0], 60) << "the picture again where the eraser went";
  // A point 70 below the bend, outside both strokes, must look the same before and after erasing.
  EXPECT_EQ(erased->pixelAt(200, 500), painted->pixelAt(200, 500));
}

// Follows one text through its life: typed in the bar, placed as a sticker, reopened by tapping,
// and removed by confirming it empty.
TEST_F(HXPhotoEditingControllerTest, TypedTextBecomesAStickerAndCanBeEditedAgain) {
  // A user who has seen the first-time tips: their overlay would take the taps below.
  HXTipsGuideManager::manager().setEnable(false);
  // Text colour 104 has to show up as place 4 on the bar's colour slider.
  auto editor = open([](HXPhotoEditingController& e) { e.setOperationAttrs({{HXPhotoEditTextColorAttributeName, 104.0}}); });
  editor->edit_toolBar()->selectMainMenuIndex(HXEditToolbarTypeText);
  advance(0.5);
  auto bar = editor->textBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->frame().origin.y, 0);
  EXPECT_TRUE(editor->isHideNaviBar());
  EXPECT_EQ(bar->customTopbarHeight(), 64);
  EXPECT_EQ(bar->hx_colorSlider()->index(), 4u);
  editor->edit_toolBar()->selectMainMenuIndex(HXEditToolbarTypeText);
  size_t bars = 0;
  // The comparison adds 1 for each view carrying the text bar's tag. A second bar stacked over the
  // first would make it 2.
  for (const auto& sub : editor->view()->subviews()) bars += sub->tag() == HXPhotoEditingController::kTextBarTag;
  EXPECT_EQ(bars, 1u) << "the text tool does nothing while the bar shows";

  Device::current().keyboard().type("Hello");
  runUntilIdle();
  bar->finishButtonClick();
  advance(0.5);
  EXPECT_FALSE(editor->textBar());
  EXPECT_FALSE(editor->isHideNaviBar());
  auto stickers = stickerLayer(*editor);
  ASSERT_EQ(stickers->subviews().size(), 1u);
  auto moving = std::dynamic_pointer_cast<HXMovingView>(stickers->subviews()[0]);
  ASSERT_TRUE(moving);
  // Takes away the active state first. Otherwise the first tap below could already reopen the text
  // bar instead of just activating the sticker.
  HXStickerView::HXStickerViewDeactivated();

  // Half the bounds is the middle in the sticker's own coordinates, and converting to nullptr
  // turns it into window coordinates, which is what a tap needs.
  const CGPoint middle = moving->convertPoint({moving->bounds().size.width / 2, moving->bounds().size.height / 2}, nullptr);
  tapAt(middle);
  advance(0.3);
  EXPECT_TRUE(moving->isActive()) << "the first tap activates";
  EXPECT_FALSE(editor->textBar());
  tapAt(middle);
  advance(0.5);
  bar = editor->textBar();
  ASSERT_TRUE(bar) << "a tap on the active text sticker reopens the bar";
  ASSERT_TRUE(bar->showText());
  EXPECT_EQ(bar->hx_textView()->text(), "Hello");

  // Emptied and confirmed, the sticker goes.
  bar->hx_textView()->setText("");
  bar->finishButtonClick();
  advance(0.5);
  EXPECT_EQ(stickers->subviews().size(), 0u);
}

TEST_F(HXPhotoEditingControllerTest, TheTextLimitShowsTheInfoNotice) {
  // Supplies the message under its own key, so the check does not depend on the built-in wording.
  // TearDown empties the table again.
  VNLocalizable::load({{"user", {{"_HXME_reachMaximumLimitTitle", "Too long"}}}});
  auto editor = open();
  editor->showTextBarController(nullptr);
  advance(0.5);
  auto bar = editor->textBar();
  // With a limit of 3, the fourth letter of "abcd" is the one that goes over it.
  bar->setMaxLimitCount(3);
  Device::current().keyboard().type("abcd");
  runUntilIdle();
  std::shared_ptr<HXEasyNoticeBar> notice;
  // The notice is attached to the window and not to the editor's view, so it is looked for among
  // the window's own subviews.
  for (const auto& sub : window()->subviews())
    if (auto n = std::dynamic_pointer_cast<HXEasyNoticeBar>(sub)) notice = n;
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->config()->type, HXEasyNoticeBarTypeInfo);
  EXPECT_EQ(notice->titleLabel()->text(), "Too long");
}

}  // namespace

TEST_F(HXPhotoEditingControllerTest, TheFilterToolOpensOnTheAttributesEffectWithSmallThumbnails) {
  // The picture is large so that the thumbnail has to be scaled down, and filter 404 must come up
  // preselected as place 5 in the list of 13.
  auto editor = open([](HXPhotoEditingController& e) { e.setOperationAttrs({{HXPhotoEditFilterAttributeName, 404.0}}); },
                     plain(4000, 3000));
  ASSERT_FALSE(editor->edit_filter_toolBar());
  editor->hx_editToolbarMainDidSelectAtIndex(*editor->edit_toolBar(), HXEditToolbarTypeFilter);
  runUntilIdle();
  auto bar = editor->edit_filter_toolBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->superview(), editor->view());
  // The bar's lower edge meets the bottom of the view, which holds only once it has fully slid in.
  EXPECT_EQ(bar->frame().origin.y + bar->frame().size.height, editor->view()->bounds().size.height) << "slid up";
  ASSERT_EQ(bar->list().size(), 13u);
  EXPECT_EQ(bar->selectModel(), bar->list()[5]);
  auto small = editor->filterSmallImage();
  ASSERT_TRUE(small);
  // 4000 by 3000 shrinks to 300 by 225: 3000 * 300 / 4000 = 225, so the 4:3 shape is kept.
  EXPECT_EQ(small->CGImage()->width(), 300);
  EXPECT_EQ(small->CGImage()->height(), 225);
  EXPECT_EQ(small->scale(), 1);
  // The title is the text of the whole key, not the key's prefix with the name after it.
  EXPECT_EQ(editor->yr_filterBarNameForEffectType(11), HXME_localizedStringForKey("_HXME_filter_Invert"));
  EXPECT_EQ(editor->yr_filterBarNameForEffectType(11), "Invert");

  // The editor lets go of the bar on closing. The local pointer keeps the object alive, so its
  // missing superview can still be checked.
  editor->changedBarStateWithAnimated(false);
  EXPECT_FALSE(editor->edit_filter_toolBar()) << "dropped when closed";
  EXPECT_FALSE(bar->superview());
}

// The left half is pure red and the right half pure blue, so inverting must give cyan and yellow.
// Two different colours also show that the halves stay in place.
TEST_F(HXPhotoEditingControllerTest, AChosenFilterIsInTheRenderedResult) {
  const int w = 1200, h = 800;
  // Rows from top to bottom, four bytes a pixel. With w = 1200, x from 0 to 599 is red and the
  // rest blue.
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x < w / 2 ? 255 : 0), 0, uint8_t(x < w / 2 ? 0 : 255), 255});
  auto editor = open(nullptr, UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px))));
  editor->changeFilterMenu(true, false);
  runUntilIdle();
  auto bar = editor->edit_filter_toolBar();
  ASSERT_TRUE(bar);
  // Effect 11 is the one whose title reads "Invert" in the filter tool's test.
  editor->yr_filterBar(*bar, nullptr, 11);
  std::shared_ptr<UIImage> result;
  // The picture arrives through a callback that writes to a local variable, so pending work is run
  // before the result is looked at.
  editor->EditingView()->createEditImage([&](std::shared_ptr<UIImage> image) { result = std::move(image); });
  runUntilIdle();
  ASSERT_TRUE(result && result->CGImage());
  const auto& cg = *result->CGImage();
  // Allows each colour channel to be off by 2, which leaves room for rounding while rendering.
  // Alpha is not compared.
  const auto near = [](std::array<uint8_t, 4> p, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(int(p[size_t(i)]) - want[size_t(i)]) > 2) return false;
    return true;
  };
  // Sampled by the result's own size, which need not equal the source's. A quarter and three
  // quarters of the width are the middles of the two halves, far from the edge between them.
  const int rw = int(cg.width()), rh = int(cg.height());
  EXPECT_TRUE(near(cg.pixelAt(rw / 4, rh / 2), {0, 255, 255}));
  EXPECT_TRUE(near(cg.pixelAt(rw * 3 / 4, rh / 2), {255, 255, 0}));
}
