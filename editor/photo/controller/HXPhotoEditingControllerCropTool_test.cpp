// The crop tool and the fixed-size crop mode of the photo editing controller, and the finish
// path's record, driven through the device's taps on the clip toolbar.
#include "editor/photo/controller/HXPhotoEditingController.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXClipToolbar.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXExtraAspectRatioProtocol.h"
#include "editor/photo/bars/VNScaleSizeModel.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXGridView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/device/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// Red on the left half, blue on the right.
std::shared_ptr<UIImage> redBlue(int w, int h) {
  // Four bytes per pixel, row by row. The border is at w / 2: with a width of 600, columns 0 to
  // 299 are red and 300 to 599 blue, so sampling one pixel in each half shows how the picture was
  // turned.
  std::vector<uint8_t> px;
  px.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x < w / 2 ? 255 : 0), 0, uint8_t(x < w / 2 ? 0 : 255), 255});
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// The loose limits leave room for small colour changes from rendering and encoding, while a pixel
// can never count as both red and blue.
bool isRed(Pixel p) { return p[0] > 200 && p[2] < 60; }
bool isBlue(Pixel p) { return p[2] > 200 && p[0] < 60; }
// Allows two pixels either way, since crop frames in view coordinates are rounded when they become
// pixel sizes.
bool near(double a, double b) { return std::abs(a - b) <= 2; }

// Records the calls in order and keeps the edits, including null ones. It never closes the editor,
// so a test can go on tapping after a cancel or a finish.
class CropToolDelegate : public HXPhotoEditingControllerDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<HXPhotoEdit>> edits;
  bool hudShownAtFinish = false;
  std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController&) override {
    return calls.push_back("didCancel"), done;
  }
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController& c,
                                                   const std::shared_ptr<HXPhotoEdit>& edit) override {
    calls.push_back("didFinish");
    edits.push_back(edit);
    // Must be read during the call, because the HUD is hidden again once the report is done.
    hudShownAtFinish = c.progressHUD() && c.progressHUD()->superview();
  }
};

// What the crop callbacks heard, from whichever thread.
struct Callbacks {
  // Guards the three lists, since success and failure arrive on a global queue and cancel on the
  // main thread. The counters are atomic and need no lock.
  std::mutex mutex;
  std::vector<std::shared_ptr<UIImage>> successes;
  std::vector<NSError> failures;
  std::vector<std::shared_ptr<UIViewController>> cancels;
  std::atomic<int> onMain = 0, offMain = 0;

  void note() { (RunLoop::main().isMainThread() ? onMain : offMain)++; }
  // The callbacks capture this object by plain pointer, so they must be cleared from the manager
  // before it is destroyed; TearDown does that.
  void install() {
    auto manager = VNQMImageManager::manager();
    manager->setCropSuccessCallback([this](std::shared_ptr<UIImage> image) {
      note();
      std::lock_guard lock(mutex);
      successes.push_back(std::move(image));
    });
    manager->setCropFailCallback([this](NSError error) {
      note();
      std::lock_guard lock(mutex);
      failures.push_back(std::move(error));
    });
    manager->setCropCancelCallback([this](std::shared_ptr<UIViewController> controller) {
      note();
      std::lock_guard lock(mutex);
      cancels.push_back(std::move(controller));
    });
  }
};

std::shared_ptr<ZPGalleryOption> cropOption(int32_t w, int32_t h, bool resize) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", w}, {"height", h}, {"resize", resize}};
  // The size is stored twice, in the JSON and in the fields. The controller's crop setup reads the
  // fields.
  option->cropWidth = w, option->cropHeight = h;
  option->resize = resize;
  return option;
}

class HXPhotoEditingControllerCropToolTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    clearManager();
  }
  void TearDown() override {
    // Must come before the fixture's members are destroyed, as the manager's callbacks still point
    // at callbacks_.
    clearManager();
    UIKitFixture::TearDown();
  }
  // The manager is shared by all tests in the process. An option, picture or callback left in it
  // would reach the next test, so it is emptied both before and after each one.
  static void clearManager() {
    auto manager = VNQMImageManager::manager();
    manager->setOption(nullptr);
    manager->setOriginalEditImage(nullptr);
    manager->setCropSuccessCallback(nullptr);
    manager->setCropFailCallback(nullptr);
    manager->setCropCancelCallback(nullptr);
  }
  // Set up as the openers do, pushed in a full-screen navigation controller, and given time
  // to open its first tool.
  std::shared_ptr<HXPhotoEditingController> open(std::shared_ptr<UIImage> image, HXPhotoEditOperationType set,
                                                 HXPhotoEditOperationType defaults,
                                                 std::shared_ptr<ZPBaseOption> option = nullptr) {
    // The delegate, tools, picture and option are all set before the window gets its root
    // controller, because loading the view reads them.
    auto editor = HXPhotoEditingController::init();
    editor->setDelegate(delegate_);
    // A 0 leaves the editor's own default in place, so no tool is asked for.
    if (defaults) editor->setDefaultOperationType(defaults);
    editor->setOperationType(set);
    editor->setEditImage(image);
    editor->setOption(std::move(option));
    nav_ = UINavigationController::initWithRootViewController(editor);
    nav_->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    nav_->setNavigationBarHidden(true);
    window()->setRootViewController(nav_);
    runUntilIdle();
    // The first tool opens with animations and delays that runUntilIdle alone may not finish, so
    // the clock is moved on by a second.
    advance(1);
    return editor;
  }
  // The fixed-size crop as the camera and the picker grid open it.
  std::shared_ptr<HXPhotoEditingController> openFixedSize(std::shared_ptr<UIImage> image,
                                                          std::shared_ptr<ZPGalleryOption> option) {
    auto manager = VNQMImageManager::manager();
    manager->setOption(option);
    // The reset button of the fixed-size crop fetches its unedited picture from here.
    manager->setOriginalEditImage(image);
    callbacks_.install();
    // No default tool is passed: in this mode the controller opens the crop tool because of the
    // option.
    return open(image, HXPhotoEditOperationTypeCrop, 0, option);
  }
  // The clip toolbar while it shows (edit_clipping_toolBar() would also set its buttons).
  static std::shared_ptr<HXClipToolbar> clipBar(HXPhotoEditingController& editor) {
    // Returns null while the tool is closed, since the toolbar is then out of the view tree even
    // though the controller still keeps it.
    for (const auto& sub : editor.view()->subviews())
      if (auto bar = std::dynamic_pointer_cast<HXClipToolbar>(sub)) return bar;
    return nullptr;
  }
  // The clip toolbar's buttons in their order: cancel, OK, reset, then rotate and ratio when offered.
  void tapClipButton(HXPhotoEditingController& editor, size_t index) {
    auto bar = clipBar(editor);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(bar);
    ASSERT_LT(index, bar->subviews().size());
    const auto& button = bar->subviews()[index];
    // A point 22 by 22 inside the button, converted to window coordinates, so that the tap goes
    // through real hit testing instead of calling the handler.
    const CGPoint p = button->convertPoint({22, 22}, nullptr);
    Device::current().touchscreen().tap({p.x, p.y});
    runUntilIdle();
  }
  // Positions among the bar's subviews. kRatio exists only when ratios are offered; in the
  // fixed-size mode the bar ends at kRotate.
  static constexpr size_t kCancel = 0, kOK = 1, kReset = 2, kRotate = 3, kRatio = 4;

  // The controller holds its delegate weakly, so the fixture has to own it.
  std::shared_ptr<CropToolDelegate> delegate_ = std::make_shared<CropToolDelegate>();
  std::shared_ptr<UINavigationController> nav_;
  Callbacks callbacks_;
};

TEST_F(HXPhotoEditingControllerCropToolTest, AFixedSizeCropAnswersThroughTheCropCallbacksOnly) {
  // Picture and crop size are both 16:9, so the crop covers the whole picture. A result of 3840 by
  // 2160 instead of 1920 by 1080 shows that the size sets only the ratio.
  auto editor = openFixedSize(redBlue(3840, 2160), cropOption(1920, 1080, false));
  auto editing = editor->EditingView();
  EXPECT_TRUE(editor->edit_naviBar()->isHidden());
  EXPECT_TRUE(editor->edit_toolBar()->isHidden());
  EXPECT_TRUE(editing->isClipping());
  auto bar = clipBar(*editor);
  EXPECT_EQ(bar->superview(), editor->view());
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(bar->clampButton()) << "no ratio button";
  EXPECT_EQ(bar->subviews().size(), 4u) << "cancel, OK, reset and rotate";
  // Opening the toolbar switches reset off, so an enabled button means that the view's own state
  // was read once clipping had appeared.
  EXPECT_TRUE(bar->resetButton()->isEnabled());
  EXPECT_FALSE(editor->hx_clipToolbarCanAspectRatio(*bar).value()) << "even though the attributes allow ratios";
  ASSERT_EQ(editing->extraAspectRatioList().size(), 1u);
  auto ratio = std::dynamic_pointer_cast<VNScaleSizeModel>(editing->extraAspectRatioList()[0]);
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->vn_aspectWidth(), 16);
  EXPECT_EQ(ratio->vn_aspectHeight(), 9);
  EXPECT_EQ(ratio->vn_aspectDelimiter(), ":");
  EXPECT_FALSE(ratio->vn_autoAspectRatio());
  EXPECT_TRUE(editing->fixedAspectRatio());

  tapClipButton(*editor, kOK);
  ASSERT_EQ(callbacks_.successes.size(), 1u);
  EXPECT_EQ(callbacks_.offMain, 1) << "from a global queue";
  const auto& cropped = callbacks_.successes[0];
  ASSERT_TRUE(cropped && cropped->CGImage());
  const auto& cg = *cropped->CGImage();
  EXPECT_TRUE(near(cg.width(), 3840) && near(cg.height(), 2160)) << cg.width() << "x" << cg.height() << ", not resized";
  // Sampled at a quarter and three quarters of the width, well away from the border in the middle.
  EXPECT_TRUE(isRed(cg.pixelAt(int(cg.width()) / 4, int(cg.height()) / 2)));
  EXPECT_TRUE(isBlue(cg.pixelAt(int(cg.width()) * 3 / 4, int(cg.height()) / 2)));
  EXPECT_FALSE(VNQMImageManager::manager()->cropSuccessCallback()) << "one-shot";
  EXPECT_FALSE(VNQMImageManager::manager()->cropFailCallback()) << "one outcome per crop";
  EXPECT_TRUE(callbacks_.failures.empty());
  EXPECT_TRUE(delegate_->calls.empty());
  EXPECT_FALSE(editor->progressHUD() && editor->progressHUD()->superview()) << "no HUD";
  EXPECT_TRUE(editing->isClipping()) << "the editor stays";
  EXPECT_EQ(nav_->topViewController(), editor);

  // The first OK took both outcome callbacks, so this one renders again without anyone to tell,
  // and must not count as a failure either.
  tapClipButton(*editor, kOK);
  EXPECT_EQ(callbacks_.successes.size(), 1u) << "a second OK finds no callback";
  EXPECT_TRUE(callbacks_.failures.empty());

  // Unlike the outcome callbacks, this one is not used up, and neither tap closes the editor: the
  // second tap still finds the toolbar.
  tapClipButton(*editor, kCancel);
  tapClipButton(*editor, kCancel);
  ASSERT_EQ(callbacks_.cancels.size(), 2u) << "the cancel callback stays";
  EXPECT_EQ(callbacks_.onMain, 2);
  EXPECT_EQ(callbacks_.cancels[0], editor);
  EXPECT_TRUE(delegate_->calls.empty());
  EXPECT_TRUE(editing->isClipping());
}

TEST_F(HXPhotoEditingControllerCropToolTest, TwoQuickOKsRenderTwiceButAnswerOnce) {
  auto editor = openFixedSize(redBlue(600, 400), cropOption(300, 200, false));
  auto bar = clipBar(*editor);
  // The handler is called twice without running the loop in between, so both renders start before
  // either has answered.
  editor->hx_clipToolbarDidFinish(*bar);
  editor->hx_clipToolbarDidFinish(*bar);
  runUntilIdle();
  // The sum is checked because what matters is one answer in total, whichever kind it is.
  EXPECT_EQ(callbacks_.successes.size() + callbacks_.failures.size(), 1u);
}

TEST_F(HXPhotoEditingControllerCropToolTest, ARenderWithoutAPictureFailsTheFixedSizeCropInsteadOfHandingOverACapture) {
  auto editor = openFixedSize(redBlue(600, 400), cropOption(300, 200, false));
  // The render's crop misses the picture (its frame scrolled far past it): no pixels come back.
  auto clip = editor->EditingView()->clippingView();
  // An offset of a million points puts the crop frame far outside the picture.
  clip->setContentOffset({1e6, 1e6});
  editor->hx_clipToolbarDidFinish(*clipBar(*editor));
  runUntilIdle();
  EXPECT_TRUE(callbacks_.successes.empty()) << "what is on screen is not the crop";
  ASSERT_EQ(callbacks_.failures.size(), 1u);
  // The receiver gets the same error for a failed render as for missing edit data.
  EXPECT_EQ(callbacks_.failures[0].domain, "zeli.crop.error");
  EXPECT_EQ(callbacks_.failures[0].code, -1);
  EXPECT_TRUE(callbacks_.failures[0].userInfo.empty());
  EXPECT_EQ(callbacks_.offMain, 1);
  EXPECT_FALSE(VNQMImageManager::manager()->cropSuccessCallback());
}

TEST_F(HXPhotoEditingControllerCropToolTest, ATurnIsCounterClockwiseAsSeenInBothModes) {
  // Full editing, crop only: the crop turns and the finish reports it.
  {
    // With crop as the only tool and the default, OK on the clip toolbar finishes the whole edit,
    // so the delegate gets its record without another step.
    auto editor = open(redBlue(1200, 800), HXPhotoEditOperationTypeCrop, HXPhotoEditOperationTypeCrop);
    ASSERT_TRUE(editor->EditingView()->isClipping());
    tapClipButton(*editor, kRotate);
    advance(1);
    tapClipButton(*editor, kOK);
    advance(1);
    ASSERT_EQ(delegate_->edits.size(), 1u);
    ASSERT_TRUE(delegate_->edits[0]);
    const auto& cg = *delegate_->edits[0]->editPreviewImage()->CGImage();
    // A quarter turn swaps the sides, from 1200 by 800 to 800 by 1200. Turning counter-clockwise
    // brings the right half, the blue one, to the top.
    EXPECT_TRUE(near(cg.width(), 800) && near(cg.height(), 1200)) << cg.width() << "x" << cg.height();
    EXPECT_TRUE(isBlue(cg.pixelAt(400, 300))) << "blue on top";
    EXPECT_TRUE(isRed(cg.pixelAt(400, 900))) << "red below";
  }
  // The fixed-size crop: the picture itself turns.
  auto original = redBlue(1200, 800);
  auto editor = openFixedSize(original, cropOption(300, 200, false));
  auto editing = editor->EditingView();
  tapClipButton(*editor, kRotate);
  advance(1);
  // Here the view holds a new picture after the turn, where the full editor keeps the picture and
  // turns the crop.
  ASSERT_NE(editing->image(), original);
  EXPECT_EQ(editing->image()->size(), CGSizeMake(800, 1200));
  EXPECT_TRUE(isBlue(editing->image()->CGImage()->pixelAt(400, 100)));
  EXPECT_TRUE(editing->isClipping());
  tapClipButton(*editor, kOK);
  ASSERT_EQ(callbacks_.successes.size(), 1u);
  const auto& cg = *callbacks_.successes[0]->CGImage();
  // The crop is 3:2 and stays so after the turn. The turned picture is 800 wide, so the crop is
  // 800 * 2 / 3 = 533 high.
  EXPECT_TRUE(near(cg.width(), 800) && near(cg.height(), 533)) << cg.width() << "x" << cg.height();
  EXPECT_TRUE(isBlue(cg.pixelAt(400, int(cg.height()) / 4)));
  EXPECT_TRUE(isRed(cg.pixelAt(400, int(cg.height()) * 3 / 4)));

  // Reset must bring back the very same picture object, not one turned back again.
  tapClipButton(*editor, kReset);
  advance(1);
  EXPECT_EQ(editing->image(), original) << "the unedited picture is back";
  EXPECT_TRUE(editing->isClipping()) << "and clipping reopened";
}

TEST_F(HXPhotoEditingControllerCropToolTest, ATurnedPictureFillsACropNarrowerThanTheOldPicture) {
  // The square crop of a wide picture zooms it in; the turned, tall picture starts afresh.
  auto editor = openFixedSize(redBlue(1920, 1080), cropOption(500, 500, false));
  auto editing = editor->EditingView();
  tapClipButton(*editor, kRotate);
  advance(1);
  const CGRect frame = editing->clippingView()->frame();
  // A zoom carried over from the wide picture would leave the frame out of step with the square
  // grid.
  EXPECT_TRUE(near(frame.size.width, frame.size.height)) << frame.size.width << "x" << frame.size.height;
  EXPECT_TRUE(near(frame.size.height, editing->gridView()->gridRect().size.height)) << "the crop frame is the grid";
  tapClipButton(*editor, kOK);
  ASSERT_EQ(callbacks_.successes.size(), 1u);
  const auto& cg = *callbacks_.successes[0]->CGImage();
  EXPECT_TRUE(near(cg.width(), 1080) && near(cg.height(), 1080)) << cg.width() << "x" << cg.height();
  // The colours meet in the middle of the crop, at 540, so rows 270 and 810 lie halfway into each
  // colour.
  EXPECT_TRUE(isBlue(cg.pixelAt(540, 270)));
  EXPECT_TRUE(isRed(cg.pixelAt(540, 810)));
}

TEST_F(HXPhotoEditingControllerCropToolTest, ResetInAFullEditorKeepsThePictureAnOlderCropFlowLeft) {
  // Stands for a crop flow that ended without clearing its picture. It is square, so it would be
  // easy to tell from the user's photo.
  VNQMImageManager::manager()->setOriginalEditImage(redBlue(300, 300));
  auto picture = redBlue(1200, 800);
  auto editor = open(picture, 45, HXPhotoEditOperationTypeCrop);
  auto editing = editor->EditingView();
  ASSERT_TRUE(editing->isClipping());
  // Taken from the view, not from the local variable, because setEditImage decodes a still picture
  // and the view may hold another object.
  const auto shown = editing->image();
  tapClipButton(*editor, kRotate);
  advance(1);
  EXPECT_TRUE(editing->canReset());
  EXPECT_TRUE(clipBar(*editor)->resetButton()->isEnabled());
  tapClipButton(*editor, kReset);
  advance(1);
  EXPECT_EQ(editing->image(), shown) << "the user's photo stays";
  // The turn is undone through the crop's angle, without touching the picture.
  EXPECT_EQ(editing->clippingView()->angle(), 0) << "the crop was reset";
  EXPECT_TRUE(editing->isClipping());
}

TEST_F(HXPhotoEditingControllerCropToolTest, AFullEditorTurnsItsCropWhileTheManagerHoldsACropOption) {
  // A camera crop capture left its option behind.
  VNQMImageManager::manager()->setOption(cropOption(300, 200, false));
  auto picture = redBlue(1200, 800);
  auto editor = open(picture, 45, HXPhotoEditOperationTypeCrop);
  auto editing = editor->EditingView();
  EXPECT_FALSE(editing->controller()) << "linked only in the fixed-size crop mode";
  tapClipButton(*editor, kRotate);
  advance(1);
  // The picture is unchanged and the angle is -90, so the crop was turned, not the picture.
  EXPECT_EQ(editing->image(), editor->editImage());
  EXPECT_EQ(editing->clippingView()->angle(), -90);
  tapClipButton(*editor, kOK);
  advance(1);
  // With more tools in the set, OK only closes the crop tool, so the finish has to be asked for
  // separately.
  editor->finishButtonClick();
  advance(1);
  ASSERT_EQ(delegate_->edits.size(), 1u);
  ASSERT_TRUE(delegate_->edits[0]);
  const auto& cg = *delegate_->edits[0]->editPreviewImage()->CGImage();
  EXPECT_TRUE(near(cg.width(), 800) && near(cg.height(), 1200)) << "the picture turned";
}

TEST_F(HXPhotoEditingControllerCropToolTest, WithCropTheOnlyDefaultToolTheClipToolbarEndsTheWholeEdit) {
  auto editor = open(redBlue(600, 400), HXPhotoEditOperationTypeCrop, HXPhotoEditOperationTypeCrop);
  ASSERT_TRUE(editor->EditingView()->isClipping());
  EXPECT_TRUE(clipBar(*editor)->clampButton()) << "ratios are offered";
  // The delegate only records the cancel, so the toolbar is still there for the OK below.
  tapClipButton(*editor, kCancel);
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"didCancel"});

  delegate_->calls.clear();
  tapClipButton(*editor, kOK);
  // Clipping has to end before the render, so no animation may delay it.
  EXPECT_FALSE(editor->EditingView()->isClipping()) << "closed without animation";
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"didFinish"});
  // The HUD shows during the report and is gone afterwards, which is why the delegate notes it and
  // the test checks again at the end.
  EXPECT_TRUE(delegate_->hudShownAtFinish) << "the HUD covered the wait";
  EXPECT_FALSE(editor->progressHUD()->superview()) << "and is hidden after the report";
}

TEST_F(HXPhotoEditingControllerCropToolTest, WithMoreToolsTheClipToolbarOnlyClosesTheCropTool) {
  auto editor = open(redBlue(600, 400), 45, HXPhotoEditOperationTypeCrop);
  auto bar = clipBar(*editor);
  ASSERT_EQ(bar->superview(), editor->view());
  EXPECT_EQ(editor->edit_toolBar()->alpha(), 0) << "the bars hide while the tool is open";
  EXPECT_FALSE(editor->singleTapRecognizer()->isEnabled());
  tapClipButton(*editor, kCancel);
  EXPECT_FALSE(editor->EditingView()->isClipping());
  // Exactly the length of the toolbar's fade, after which it is taken out of the view.
  advance(0.25);
  EXPECT_FALSE(bar->superview()) << "faded out and removed";
  // Closing toggles the bars back, so both must be fully visible again.
  EXPECT_EQ(editor->edit_naviBar()->alpha(), 1);
  EXPECT_EQ(editor->edit_toolBar()->alpha(), 1);
  EXPECT_TRUE(editor->singleTapRecognizer()->isEnabled());
  EXPECT_TRUE(delegate_->calls.empty());

  // Opened again from the toolbar, confirmed: the crop is kept and the tool closes.
  editor->hx_editToolbarMainDidSelectAtIndex(*editor->edit_toolBar(), HXEditToolbarTypeCrop);
  advance(1);
  ASSERT_EQ(bar->superview(), editor->view());
  tapClipButton(*editor, kRotate);
  advance(1);
  tapClipButton(*editor, kOK);
  advance(1);
  EXPECT_FALSE(bar->superview());
  // The confirmed turn stays in the view after the tool has closed, and nothing is reported to the
  // delegate yet.
  EXPECT_EQ(editor->EditingView()->clippingView()->angle(), -90);
  EXPECT_TRUE(delegate_->calls.empty());
}

TEST_F(HXPhotoEditingControllerCropToolTest, TheCropToolOpensBeforeDrawingWhichFollowsItsCancel) {
  // Both tools are asked for at once; crop comes first, and draw waits until the crop tool closes.
  auto editor = open(redBlue(600, 400), 45, HXPhotoEditOperationTypeCrop | HXPhotoEditOperationTypeDraw);
  auto editing = editor->EditingView();
  ASSERT_TRUE(editing->isClipping());
  // Drawing is off while cropping, so that strokes and crop gestures don't compete for the same
  // touches.
  EXPECT_FALSE(drawEnable(*editing));
  tapClipButton(*editor, kCancel);
  advance(1);
  EXPECT_TRUE(drawEnable(*editing));
  auto drawMenu = editor->edit_toolBar()->edit_drawMenu();
  ASSERT_TRUE(drawMenu);
  EXPECT_FALSE(drawMenu->isHidden());
  EXPECT_GT(drawMenu->alpha(), 0) << "the draw sub-menu shows";
  // Nothing is left waiting, so closing the crop tool another time wouldn't start drawing again.
  EXPECT_EQ(editor->initSelectedOperationType(), 0u);
}

TEST_F(HXPhotoEditingControllerCropToolTest, TheRatioButtonOffersTheSheetOrClearsTheChosenRatio) {
  auto editor = open(redBlue(600, 400), 45, HXPhotoEditOperationTypeCrop);
  auto bar = clipBar(*editor);
  tapClipButton(*editor, kRatio);
  auto sheet = std::dynamic_pointer_cast<UIAlertController>(editor->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyle::ActionSheet);
  EXPECT_FALSE(sheet->title());
  const auto descs = editor->EditingView()->aspectRatioDescs().value();
  // One action for each ratio plus the cancel action, which comes first.
  ASSERT_EQ(sheet->actions().size(), descs.size() + 1);
  EXPECT_EQ(sheet->actions()[0]->style(), UIAlertActionStyle::Cancel);
  // Cancel takes position 0, so action 3 is the third ratio, and the index set in the view is 3 as
  // well.
  sheet->tapAction(sheet->actions()[3]);
  runUntilIdle();
  EXPECT_TRUE(bar->selectAspectRatio());
  EXPECT_EQ(editor->EditingView()->aspectRatioIndex(), 3u);
  EXPECT_FALSE(editor->presentedViewController());

  // The button now carries a chosen ratio, so the same tap clears it and the index returns to 0.
  tapClipButton(*editor, kRatio);
  EXPECT_FALSE(editor->presentedViewController()) << "a chosen ratio is cleared without the sheet";
  EXPECT_FALSE(bar->selectAspectRatio());
  EXPECT_EQ(editor->EditingView()->aspectRatioIndex(), 0u);
}

TEST_F(HXPhotoEditingControllerCropToolTest, OnAPadTheRatioSheetIsAPopoverAtTheTappedButton) {
  // The profile is copied, changed and set again; the controller asks the device for its idiom
  // when it shows the sheet.
  auto profile = Device::current().profile();
  profile.idiom = 1;
  Device::current().setProfile(profile);
  auto editor = open(redBlue(600, 400), 45, HXPhotoEditOperationTypeCrop);
  auto bar = clipBar(*editor);
  tapClipButton(*editor, kRatio);
  auto sheet = std::dynamic_pointer_cast<UIAlertController>(editor->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::Popover);
  EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), bar);
  // The button's frame is in the toolbar's coordinates, which fits because the toolbar is the
  // source view.
  EXPECT_EQ(sheet->popoverPresentationController()->sourceRect(), bar->clampButton()->frame());
}

TEST_F(HXPhotoEditingControllerCropToolTest, TheCropSizeInLowestTermsIsTheOnlyRatio) {
  struct Case {
    int32_t w, h;
    bool fixed;
    int32_t aw, ah;
  } cases[] = {{1920, 1080, true, 16, 9}, {1000, 1000, true, 1, 1}, {7, 3, true, 7, 3}, {100, 0, false, 0, 0}};
  for (const auto& c : cases) {
    // The manager gets no option here: the editor's own is enough to choose the mode.
    auto editor = open(redBlue(600, 400), HXPhotoEditOperationTypeCrop, 0, cropOption(c.w, c.h, true));
    EXPECT_EQ(editor->isFixedSizeCrop(), c.fixed) << c.w << "x" << c.h;
    auto editing = editor->EditingView();
    EXPECT_EQ(editing->isClipping(), c.fixed);
    EXPECT_EQ(editing->controller() != nullptr, c.fixed);
    // Crop is allowed in this case but wasn't asked for as a default, so the editor opens with its
    // toolbar and no clipping.
    if (!c.fixed) {
      EXPECT_TRUE(editing->extraAspectRatioList().empty());
      EXPECT_FALSE(editor->edit_toolBar()->isHidden()) << "a plain crop tool";
      continue;
    }
    auto ratio = std::dynamic_pointer_cast<VNScaleSizeModel>(editing->extraAspectRatioList().at(0));
    ASSERT_TRUE(ratio);
    EXPECT_EQ(ratio->vn_aspectWidth(), c.aw) << c.w << "x" << c.h;
    EXPECT_EQ(ratio->vn_aspectHeight(), c.ah);
  }
}

TEST_F(HXPhotoEditingControllerCropToolTest, ARecordContinuesItsEditInANewEditor) {
  auto editor = open(redBlue(600, 400), 45, HXPhotoEditOperationTypeCrop);
  // Leaves a turn in the record, which the second editor must show again.
  tapClipButton(*editor, kRotate);
  advance(1);
  tapClipButton(*editor, kOK);
  advance(1);
  editor->finishButtonClick();
  runUntilIdle();
  ASSERT_EQ(delegate_->edits.size(), 1u);
  auto edit = delegate_->edits[0];
  ASSERT_TRUE(edit);

  // Emptied so that the count at the end covers the second editor alone.
  delegate_->edits.clear();
  auto again = HXPhotoEditingController::init();
  again->setDelegate(delegate_);
  again->setOperationType(45);
  // Supplies the picture, durations and edit state together, so setEditImage isn't called as well.
  again->setPhotoEdit(edit);
  ASSERT_TRUE(again->editImage());
  EXPECT_EQ(again->editImage()->size(), edit->editImage()->size()) << "the source picture, decoded again";
  // Waits in the controller until the view loads, as there is no editing view yet to apply it to.
  ASSERT_TRUE(again->editData());
  nav_ = UINavigationController::initWithRootViewController(again);
  nav_->setNavigationBarHidden(true);
  window()->setRootViewController(nav_);
  runUntilIdle();
  EXPECT_FALSE(again->editData()) << "applied when the view loaded, then dropped";
  EXPECT_EQ(again->EditingView()->clippingView()->angle(), -90) << "the turn is back";
  again->finishButtonClick();
  runUntilIdle();
  ASSERT_EQ(delegate_->edits.size(), 1u);
  ASSERT_TRUE(delegate_->edits[0]);
  const auto& cg = *delegate_->edits[0]->editPreviewImage()->CGImage();
  // 600 by 400 turned once is 400 by 600. A turn applied twice would give the old shape back.
  EXPECT_TRUE(near(cg.width(), 400) && near(cg.height(), 600)) << cg.width() << "x" << cg.height();
}

TEST_F(HXPhotoEditingControllerCropToolTest, AFinishedRecordHoldsADecodablePreviewPosterAndData) {
  // Nothing edited: the delegate gets nil.
  {
    auto editor = open(redBlue(600, 400), 45, 0);
    editor->finishButtonClick();
    // Checked before the loop runs, as the HUD must already cover the screen when the work starts.
    EXPECT_TRUE(editor->progressHUD()->superview());
    runUntilIdle();
    ASSERT_EQ(delegate_->edits.size(), 1u);
    EXPECT_FALSE(delegate_->edits[0]);
    EXPECT_FALSE(editor->progressHUD()->superview());
  }
  struct Case {
    const char* name;
    std::shared_ptr<UIImage> picture;
    std::optional<std::vector<double>> durations;
    // The first two bytes of the encoded preview, which tell the formats apart: FF D8 starts a
    // JPEG, and GI are the first letters of a GIF.
    const char* magic;
  };
  // Used as the first and the last frame, so the animation contains the same picture object twice.
  auto frame = redBlue(600, 400);
  std::vector<Case> cases = {
      {"still", redBlue(600, 400), std::nullopt, "\xFF\xD8"},
      {"animated", UIImage::animatedImageWithImages({frame, redBlue(600, 400), frame}, 0.9),
       std::vector<double>{0.2, 0.3, 0.4}, "GI"},
  };
  for (const auto& c : cases) {
    delegate_->edits.clear();
    auto editor = HXPhotoEditingController::init();
    editor->setDelegate(delegate_);
    editor->setDefaultOperationType(HXPhotoEditOperationTypeDraw);
    editor->setOperationType(45);
    editor->setEditImage(c.picture, c.durations);
    nav_ = UINavigationController::initWithRootViewController(editor);
    nav_->setNavigationBarHidden(true);
    window()->setRootViewController(nav_);
    runUntilIdle();
    advance(1);
    // The stroke runs sideways across the picture, so it crosses the column sampled below.
    Device::current().touchscreen().drag({{100, 420}, {200, 430}, {300, 420}}, 0.3);
    runUntilIdle();
    // The bars come back a second after a stroke ends; two seconds let that pass before finishing.
    advance(2);
    editor->finishButtonClick();
    runUntilIdle();
    ASSERT_EQ(delegate_->edits.size(), 1u) << c.name;
    auto edit = delegate_->edits[0];
    ASSERT_TRUE(edit) << c.name << ": drawn on";
    EXPECT_EQ(edit->editImage(), editor->editImage());
    ASSERT_TRUE(edit->editPreviewImage() && edit->editPosterImage()) << c.name;
    EXPECT_TRUE(near(edit->editPosterImage()->size().height, 160)) << c.name;
    ASSERT_TRUE(edit->editPreviewData()) << c.name;
    const auto& data = *edit->editPreviewData();
    // Only the first two bytes are compared, so data must hold at least that many.
    EXPECT_EQ(std::string(data.begin(), data.begin() + 2), c.magic) << c.name;
    if (c.durations) {
      // The durations go in as seconds and are read back in milliseconds, 0.2 becoming 200.
      // Unequal values show that each frame keeps its own.
      EXPECT_EQ(VNTestMedia::readGIF(data).delays, (std::vector<int>{200, 300, 400}));
      continue;
    }
    auto decoded = CGImage::decode(data, false);
    ASSERT_TRUE(decoded) << c.name;
    const auto& px = *decoded->frames[0];
    EXPECT_EQ(px.width(), 600);
    // The stroke, in the first colour, crosses the picture's red half.
    int stroke = 0;
    // Column 200 lies in the red half, where green is 0. Counting pixels with a green value from
    // 22 to 80 therefore finds the stroke and not the background.
    for (int y = 0; y < 400; ++y) stroke += std::abs(int(px.pixelAt(200, y)[1]) - 51) < 30;
    EXPECT_GT(stroke, 2) << "the drawing is in the record";
  }
}

}  // namespace
