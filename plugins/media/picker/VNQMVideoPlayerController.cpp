/*
 * Asks the image manager at load for the asset's still picture and its player item, which may
 * arrive in either order. The picture becomes the cover that Done hands out; the item brings the
 * player, the play button and the tool bar, so until then the page is plain black. Playing hides
 * the bars, while a pause, the end of the video or the app resigning active brings them back. Done
 * reports through the picker, which is found as the page's navigation controller. Callbacks hold
 * the page weakly, so a pending request or an observer does not keep it alive.
 */
#include "plugins/media/picker/VNQMVideoPlayerController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/AVPlayerLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UILabel.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/UIColorVNQMRGB.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"

namespace {
constexpr const char* kPlayImage = "HJVideoPreviewPlay";
constexpr const char* kPlayHighlightedImage = "HJVideoPreviewPlayHL";
}  // namespace

// Both observers are registered under the raw this pointer, so they have to go before the object
// does.
VNQMVideoPlayerController::~VNQMVideoPlayerController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// Null when the page has no navigation controller or one of another class, so callers check the
// result.
std::shared_ptr<VNQMImagePickerController> VNQMVideoPlayerController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

void VNQMVideoPlayerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // Read before playback can hide the status bar: a pause shows it again only if it was visible
  // when the page loaded.
  needShowStatusBar_ = !UIApplication::sharedApplication()->isStatusBarHidden();
  view()->setBackgroundColor(UIColor::blackColor());
  if (auto nav = picker()) setTitle(nav->previewBtnTitleStr());
  configMoviePlayer();
  std::weak_ptr<VNQMVideoPlayerController> weak = weakAs<VNQMVideoPlayerController>();
  NSNotificationCenter::defaultCenter().addObserver(this, UIApplicationWillResignActiveNotification,
                                                    [weak](const NSNotification&) {
                                                      if (auto self = weak.lock()) self->pausePlayerAndShowNaviBar();
                                                    });
}

void VNQMVideoPlayerController::configMoviePlayer() {
  if (!model) return;
  std::weak_ptr<VNQMVideoPlayerController> weak = weakAs<VNQMVideoPlayerController>();
  auto manager = VNQMImageManager::manager();
  manager->getPhotoWithAsset(model->asset, [weak](std::shared_ptr<UIImage> photo, const PHImageResultInfo&, bool degraded) {
    auto self = weak.lock();
    // A degraded picture is not taken as the cover, so Done stays disabled until a full one comes.
    if (!self || degraded || !photo) return;
    self->cover_ = std::move(photo);
    // If the picture comes first there is no button yet; configBottomToolBar then looks at cover_
    // when it makes one.
    if (self->doneButton_) self->doneButton_->setEnabled(true);
  });
  manager->getVideoWithAsset(model->asset, [weak](std::shared_ptr<AVPlayerItem> item, const PHImageResultInfo&) {
    // The player and its views are made on the main queue, whichever thread the answer comes on.
    // Once there is a player, a second item is ignored.
    DispatchQueue::main()->async([weak, item] {
      auto self = weak.lock();
      if (self && item && !self->player_) self->showPlayer(item);
    });
  });
}

void VNQMVideoPlayerController::showPlayer(std::shared_ptr<AVPlayerItem> item) {
  player_ = AVPlayer::playerWithPlayerItem(item);
  playerLayer_ = AVPlayerLayer::playerLayerWithPlayer(player_);
  playerLayer_->setFrame(view()->bounds());
  // The video layer goes in first, so that the play button and the tool bar added next lie above
  // it.
  view()->layer()->addSublayer(playerLayer_);
  configPlayButton();
  configBottomToolBar();
  std::weak_ptr<VNQMVideoPlayerController> weak = weakAs<VNQMVideoPlayerController>();
  // Passing the item limits this observer to the end of this video; the end of another player's
  // item does not reach it.
  NSNotificationCenter::defaultCenter().addObserver(
      this, AVPlayerItemDidPlayToEndTimeNotification,
      [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->pausePlayerAndShowNaviBar();
      },
      item);
  // The new button and bar have no useful frames yet; the layout pass asked for here sets them in
  // viewDidLayoutSubviews.
  view()->setNeedsLayout();
}

void VNQMVideoPlayerController::configPlayButton() {
  playButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  playButton_->setImage(imageNamedFromMyBundle(kPlayImage), UIControlStateNormal);
  playButton_->setImage(imageNamedFromMyBundle(kPlayHighlightedImage), UIControlStateHighlighted);
  std::weak_ptr<VNQMVideoPlayerController> weak = weakAs<VNQMVideoPlayerController>();
  playButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->playButtonClick();
  }, UIControlEventTouchUpInside);
  view()->addSubview(playButton_);
}

void VNQMVideoPlayerController::configBottomToolBar() {
  auto nav = picker();
  toolBar_ = std::make_shared<UIView>(CGRectZero);
  toolBar_->setBackgroundColor(qm_rgb(34, 34, 34, 0.7));
  doneButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  doneButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  doneButton_->setEnabled(cover_ != nullptr);
  std::weak_ptr<VNQMVideoPlayerController> weak = weakAs<VNQMVideoPlayerController>();
  doneButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->doneButtonClick();
  }, UIControlEventTouchUpInside);
  if (nav) {
    doneButton_->setTitle(nav->doneBtnTitleStr(), UIControlStateNormal);
    doneButton_->setTitleColor(nav->oKButtonTitleColorNormal(), UIControlStateNormal);
    doneButton_->setTitleColor(nav->oKButtonTitleColorDisabled(), UIControlStateDisabled);
  } else {
    doneButton_->setTitle(vnqm_localizedStringForKey("Done"), UIControlStateNormal);
    doneButton_->setTitleColor(qm_rgb(83, 179, 17), UIControlStateNormal);
  }
  toolBar_->addSubview(doneButton_);
  view()->addSubview(toolBar_);
  // Called last, when the play button and the tool bar are already in the view and the block can
  // reach them.
  if (nav && nav->videoPreviewPageUIConfigBlock) nav->videoPreviewPageUIConfigBlock(*view());
}

void VNQMVideoPlayerController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  const CGSize size = view()->bounds().size;
  if (playerLayer_) playerLayer_->setFrame(view()->bounds());
  const double barHeight = VNQMCommonTools::qm_isIPhoneX() ? 78 : 44;
  // In a 375 x 667 view with a 44 high bar, the tool bar starts at y = 667 - 44 = 623 and Done at
  // x = 375 - 44 - 12 = 319, which leaves a margin of 12 on the right.
  if (toolBar_) toolBar_->setFrame(CGRectMake(0, size.height - barHeight, size.width, barHeight));
  if (doneButton_) doneButton_->setFrame(CGRectMake(size.width - 44 - 12, 0, 44, 44));
  const double top = VNQMCommonTools::qm_statusBarHeight() + UINavigationBar::kHeight;
  // Fills the whole space between the navigation bar and the tool bar, so a tap on the video there
  // works as play or pause.
  if (playButton_) playButton_->setFrame(CGRectMake(0, top, size.width, size.height - barHeight - top));
  auto nav = picker();
  if (nav && nav->videoPreviewPageDidLayoutSubviewsBlock) nav->videoPreviewPageDidLayoutSubviewsBlock(*view());
}

void VNQMVideoPlayerController::playButtonClick() {
  if (!player_) return;
  // A rate other than zero means the video is running, so the same button pauses it.
  if (player_->rate() != 0) return pausePlayerAndShowNaviBar();
  auto item = player_->currentItem();
  // At the end there is nothing left to play, so playback goes back to the start. A duration of
  // zero or NaN fails the first comparison and leaves the position as it is.
  if (item && item->duration() > 0 && player_->currentTime() >= item->duration()) player_->seekToTime(0);
  player_->play();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  if (toolBar_) toolBar_->setHidden(true);
  // Only the picture goes: the button itself stays in place to catch the tap that pauses.
  if (playButton_) playButton_->setImage(nullptr, UIControlStateNormal);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
}

// Can run before the item has arrived, as the app may resign active while it loads; hence the null
// checks on the player and the controls.
void VNQMVideoPlayerController::pausePlayerAndShowNaviBar() {
  if (player_) player_->pause();
  if (toolBar_) toolBar_->setHidden(false);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
  if (playButton_) playButton_->setImage(imageNamedFromMyBundle(kPlayImage), UIControlStateNormal);
  if (needShowStatusBar_) UIApplication::sharedApplication()->setStatusBarHidden(false);
}

void VNQMVideoPlayerController::doneButtonClick() {
  if (!doneButton_ || !doneButton_->isEnabled()) return;  // no cover yet, or already reported
  // Holds the page until this method returns, even if the delegate drops it during the report; the
  // lines after the branches still use its members.
  auto self = selfAs<VNQMVideoPlayerController>();
  std::weak_ptr<VNQMVideoPlayerController> weak = self;
  if (auto nav = picker()) {
    nav->showProgressHUD(false);
    // With autoDismiss the report waits until the dismissal has ended. Without it the report is
    // made at once, and the picker is not dismissed here.
    if (nav->autoDismiss())
      nav->dismissViewControllerAnimated(true, [weak] {
        if (auto s = weak.lock()) s->callDelegateMethod();
      });
    else
      callDelegateMethod();
  } else {
    dismissViewControllerAnimated(true, [weak] {
      if (auto s = weak.lock()) s->callDelegateMethod();
    });
  }
  // Reported once: the button stays off.
  if (playButton_) playButton_->setHidden(true);
  if (doneButton_) doneButton_->setEnabled(false);
}

void VNQMVideoPlayerController::callDelegateMethod() {
  auto nav = picker();
  if (!nav || !model) return;
  if (auto delegate = nav->pickerDelegate()) delegate->imagePickerController(*nav, cover_, model->asset, false);
  if (nav->didFinishPickingVideoHandle) nav->didFinishPickingVideoHandle(cover_, model->asset);
}

void VNQMVideoPlayerController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto app = UIApplication::sharedApplication();
  // Saved before the style is changed, so that viewWillDisappear can put the earlier one back.
  originStatusBarStyle_ = app->statusBarStyle();
  app->setStatusBarStyle(1);
}

void VNQMVideoPlayerController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  UIApplication::sharedApplication()->setStatusBarStyle(originStatusBarStyle_);
  // Ends the progress display that doneButtonClick may have started on the picker, now that the
  // page is leaving.
  if (auto nav = picker()) nav->hideProgressHUD();
}
