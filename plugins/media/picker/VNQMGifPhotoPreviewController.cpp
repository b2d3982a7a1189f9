/*
 * Builds the page once in `viewDidLoad`, sizes it in each layout pass and reports the picture when
 * Done is tapped. The parts start with zero or fixed frames, so nothing is placed before the first
 * layout. Texts, colours, configuration blocks and the receivers of the result come from the
 * enclosing picker, looked up again at each use. A tap on the preview toggles the bars, and the
 * status bar style is borrowed between appearing and disappearing.
 */
#include "plugins/media/picker/VNQMGifPhotoPreviewController.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/UIColorVNQMRGB.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPhotoPreviewView.h"

// Null when the page is in no navigation controller or in one of another class, so callers test
// the result before using it.
std::shared_ptr<VNQMImagePickerController> VNQMGifPhotoPreviewController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

void VNQMGifPhotoPreviewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::blackColor());
  if (auto nav = picker()) setTitle("GIF " + nav->previewBtnTitleStr());
  // The preview goes in before the tool bar: later subviews lie on top, and the preview fills the
  // whole page.
  configPreviewView();
  configBottomToolBar();
}

void VNQMGifPhotoPreviewController::configPreviewView() {
  previewView_ = VNQMPhotoPreviewView::initWithFrame(CGRectZero);
  previewView_->setModel(model);
  // The controller owns the preview and the preview owns the block, so a strong capture would
  // close a cycle and neither would be freed.
  std::weak_ptr<VNQMGifPhotoPreviewController> weak = weakAs<VNQMGifPhotoPreviewController>();
  previewView_->singleTapGestureBlock = [weak] {
    if (auto self = weak.lock()) self->signleTapAction();
  };
  view()->addSubview(previewView_);
}

void VNQMGifPhotoPreviewController::configBottomToolBar() {
  auto nav = picker();
  toolBar_ = std::make_shared<UIView>(CGRectZero);
  toolBar_->setBackgroundColor(qm_rgb(34, 34, 34, 0.7));
  doneButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  doneButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  doneButton_->setTitle(nav ? nav->doneBtnTitleStr() : vnqm_localizedStringForKey("Done"), UIControlStateNormal);
  doneButton_->setTitleColor(nav ? nav->oKButtonTitleColorNormal() : qm_rgb(83, 179, 17), UIControlStateNormal);
  std::weak_ptr<VNQMGifPhotoPreviewController> weak = weakAs<VNQMGifPhotoPreviewController>();
  doneButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->doneButtonClick();
  }, UIControlEventTouchUpInside);
  // Made before the size request below, because the reply writes to `byteLabel_` without testing
  // it.
  byteLabel_ = std::make_shared<UILabel>(CGRectMake(10, 0, 100, 44));
  byteLabel_->setTextColor(UIColor::whiteColor());
  byteLabel_->setFont(UIFont::systemFontOfSize(13));
  if (model)
    VNQMImageManager::manager()->getPhotosBytesWithArray({model}, [weak](std::string bytes) {
      if (auto self = weak.lock()) self->byteLabel_->setText(bytes);
    });
  toolBar_->addSubview(doneButton_);
  toolBar_->addSubview(byteLabel_);
  view()->addSubview(toolBar_);
  // Runs last, when the preview and the tool bar are already in the view it receives.
  if (nav && nav->gifPreviewPageUIConfigBlock) nav->gifPreviewPageUIConfigBlock(*view());
}

void VNQMGifPhotoPreviewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  const CGRect bounds = view()->bounds();
  if (previewView_) {
    previewView_->setFrame(bounds);
    previewView_->scrollView()->setFrame(bounds);
  }
  // On a notched phone the bar is 34 taller, but its button stays in the upper 44. In a 375 by 812
  // view the bar starts at 812 - 78 = 734 and the button at 375 - 56 = 319.
  const double barHeight = VNQMCommonTools::qm_isIPhoneX() ? 78 : 44;
  if (toolBar_) toolBar_->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
  if (doneButton_) doneButton_->setFrame(CGRectMake(bounds.size.width - 44 - 12, 0, 44, 44));
  auto nav = picker();
  // Called after the frames above are set, so the block's own placement survives this pass; the
  // next pass resets them and calls it again.
  if (nav && nav->gifPreviewPageDidLayoutSubviewsBlock) nav->gifPreviewPageDidLayoutSubviewsBlock(*view());
}

void VNQMGifPhotoPreviewController::signleTapAction() {
  if (!toolBar_) return;
  toolBar_->setHidden(!toolBar_->isHidden());
  // Read after the flip, so the navigation bar follows the tool bar's new state. Hiding takes the
  // status bar along in every case, while showing brings it back only if the picker wants one.
  const bool hidden = toolBar_->isHidden();
  auto nav = picker();
  if (auto bar = navigationController()) bar->setNavigationBarHidden(hidden);
  if (hidden) UIApplication::sharedApplication()->setStatusBarHidden(true);
  else if (nav && nav->needShowStatusBar()) UIApplication::sharedApplication()->setStatusBarHidden(false);
}

void VNQMGifPhotoPreviewController::doneButtonClick() {
  auto self = selfAs<VNQMGifPhotoPreviewController>();
  std::weak_ptr<VNQMGifPhotoPreviewController> weak = self;
  auto nav = picker();
  if (!nav) {
    dismissViewControllerAnimated(true, [weak] {
      if (auto s = weak.lock()) s->callDelegateMethod();
    });
    return;
  }
  nav->showProgressHUD();
  // With auto-dismiss the report waits for the end of the dismissal; otherwise the picker stays up
  // and the report goes out at once.
  if (nav->autoDismiss())
    nav->dismissViewControllerAnimated(true, [weak] {
      if (auto s = weak.lock()) s->callDelegateMethod();
    });
  else
    callDelegateMethod();
}

void VNQMGifPhotoPreviewController::callDelegateMethod() {
  auto nav = picker();
  if (!nav || !model) return;
  // The image may be null, when the preview has no image view or shows nothing yet; the asset is
  // reported all the same, first to the delegate, then to the block.
  auto image = previewView_ && previewView_->imageView() ? previewView_->imageView()->image() : nullptr;
  if (auto delegate = nav->pickerDelegate()) delegate->imagePickerController(*nav, image, model->asset);
  if (nav->didFinishPickingGifImageHandle) nav->didFinishPickingGifImageHandle(image, model->asset);
}

void VNQMGifPhotoPreviewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto app = UIApplication::sharedApplication();
  // Saved before the style is changed; the other way round, leaving the page would restore the
  // page's own style.
  originStatusBarStyle_ = app->statusBarStyle();
  app->setStatusBarStyle(1);
}

void VNQMGifPhotoPreviewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  UIApplication::sharedApplication()->setStatusBarStyle(originStatusBarStyle_);
}
