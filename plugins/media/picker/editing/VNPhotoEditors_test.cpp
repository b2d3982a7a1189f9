// The picker's two photo editors as the factory makes them: their tools, option and bar
// height, the picker bar they hide while they show, and the full editor's report handed on.
#include <gtest/gtest.h>

#include "editor/photo/controller/HXPhotoEdit.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UINavigationController.h"
#include "plugins/media/picker/VNPhotoEditingDelegate.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/editing/VNPhotoEditingController.h"
#include "plugins/media/picker/editing/VNPhotoEditorsInstall.h"
#include "plugins/media/picker/editing/VNPhotoSizeEditController.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
// Keeps every reported picture, null ones too: the length of the list tells how often finish was
// reported, and an entry tells whether there was a picture.
class RecordingDelegate : public VNPhotoEditingDelegate {
 public:
  void vn_photoEditingControllerDidFinish(UIViewController&, const std::shared_ptr<UIImage>& image) override {
    finished.push_back(image);
  }
  void vn_photoEditingControllerDidCancel(UIViewController&) override { ++cancels; }
  std::vector<std::shared_ptr<UIImage>> finished;
  int cancels = 0;
};

class VNPhotoEditorsTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    installVNPhotoEditors();
    // The window needs a root controller, since pushed presents the navigation controller from it.
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    // The factory's functions are shared by the whole process, so they are cleared for tests that
    // follow.
    VNPhotoEditorFactory::install(nullptr, nullptr);
    UIKitFixture::TearDown();
  }
  // A uniform picture of 60 x 40 pixels at four bytes each, 9600 bytes in all. Each call makes a
  // new object, which lets the tests tell pictures apart by pointer.
  static std::shared_ptr<UIImage> picture() {
    return UIImage::imageWithCGImage(CGImage::withPixels(60, 40, std::vector<uint8_t>(60 * 40 * 4, 180)));
  }
  // The picker's stack with its bar shown, the editor pushed onto it.
  std::shared_ptr<UINavigationController> pushed(const std::shared_ptr<UIViewController>& editor) {
    auto nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window()->rootViewController()->presentViewController(nav, false);
    // The presentation is allowed to settle before the push, and the push before the test looks at
    // the bar.
    runUntilIdle();
    nav->pushViewController(editor, false);
    runUntilIdle();
    advance(1);
    return nav;
  }
};
}  // namespace

TEST_F(VNPhotoEditorsTest, TheSizeEditorIsCropOnlyOnTheOptionAndHidesThePickersBar) {
  // The sizes alone make the crop-only mode, as the preview's Done hands them over.
  auto option = std::make_shared<ZPGalleryOption>();
  // No crop flag is set on the option; isFixedSizeCrop further down must follow from 300 x 200
  // alone.
  option->cropWidth = 300, option->cropHeight = 200;
  auto made = VNPhotoEditorFactory::makeSizeEditController(picture(), option);
  auto editor = std::dynamic_pointer_cast<VNPhotoSizeEditController>(made);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->operationType(), 32u);
  // Compares pointers: the editor has to hold the very option it was given, not a copy.
  EXPECT_EQ(editor->option(), option);
  EXPECT_TRUE(editor->prefersStatusBarHidden());
  auto nav = pushed(editor);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(editor->isFixedSizeCrop());
  ASSERT_TRUE(editor->edit_naviBar());
  EXPECT_TRUE(editor->edit_naviBar()->isHidden()) << "its own bar too: the clip toolbar takes its place";
  // Popping without animation makes the editor disappear, which is what has to bring the picker's
  // bar back.
  nav->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_FALSE(nav->isNavigationBarHidden()) << "shown again as it leaves";
  EXPECT_FALSE(VNPhotoEditorFactory::makeSizeEditController(nullptr, option)) << "no picture, no editor";
}

TEST_F(VNPhotoEditorsTest, TheFullEditorOffersFourToolsUnderTheBarAndHandsItsReportOn) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto made = VNPhotoEditorFactory::makeEditingController(picture(), 64, delegate);
  auto editor = std::dynamic_pointer_cast<VNPhotoEditingController>(made);
  ASSERT_TRUE(editor);
  // The four tool flags combined give 45, while the size editor above has 32 alone.
  EXPECT_EQ(editor->operationType(), 45u) << "draw, text, splash and crop";
  EXPECT_EQ(editor->naviHeight(), 64);
  // The factory function for the full editor takes no option, so none may turn up here.
  EXPECT_FALSE(editor->option());
  auto nav = pushed(editor);
  EXPECT_TRUE(nav->isNavigationBarHidden());

  editor->finishButtonClick();  // nothing edited
  runUntilIdle();
  ASSERT_EQ(delegate->finished.size(), 1u);
  // The finish was reported, but with a null picture, which is how an unchanged photo is told from
  // an edited one.
  EXPECT_FALSE(delegate->finished[0]);
  auto result = picture();
  // Calls the delegate method directly in place of a real edit. The first picture and result are
  // separate objects with equal pixels, so the pointer check below proves that result is the one
  // handed on.
  editor->hx_PhotoEditingControllerDidFinishPhotoEdit(*editor, std::make_shared<HXPhotoEdit>(picture(), result, HXEditingViewPhotoEditData{}));
  ASSERT_EQ(delegate->finished.size(), 2u);
  EXPECT_EQ(delegate->finished[1], result) << "the edit's full-size picture";
  editor->cancelButtonClick();
  // Checked without running the loop first: the cancel has to be reported within the click itself.
  EXPECT_EQ(delegate->cancels, 1);
  // After two finishes and a cancel the editor is still on top, so closing it is left to the
  // delegate.
  EXPECT_EQ(nav->topViewController(), editor) << "the editor never pops itself";
}
