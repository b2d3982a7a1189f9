#pragma once
// The album picker's single-video page: plays the video before it is chosen; Done reports its
// still image and asset to the picker's delegate and video block, once. Pushed onto the
// picker's navigation controller by the grid; main thread only.
#include <memory>

#include "platform/ui/UIViewController.h"

class AVPlayer;
class AVPlayerItem;
class AVPlayerLayer;
class UIButton;
class UIImage;
class UIView;
class VNQMImagePickerController;
struct VNQMAssetModel;

class VNQMVideoPlayerController : public UIViewController {
 public:
  ~VNQMVideoPlayerController() override;
  std::shared_ptr<VNQMAssetModel> model;  // set before the page is pushed

  void playButtonClick();
  void pausePlayerAndShowNaviBar();
  void doneButtonClick();

  std::shared_ptr<AVPlayer> player() const { return player_; }
  std::shared_ptr<UIButton> doneButton() const { return doneButton_; }
  std::shared_ptr<UIView> toolBar() const { return toolBar_; }
  std::shared_ptr<UIImage> cover() const { return cover_; }

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<VNQMImagePickerController> picker() const;
  void configMoviePlayer();
  void showPlayer(std::shared_ptr<AVPlayerItem> item);
  void configPlayButton();
  void configBottomToolBar();
  void callDelegateMethod();

  // main thread
  std::shared_ptr<AVPlayer> player_;
  std::shared_ptr<AVPlayerLayer> playerLayer_;
  std::shared_ptr<UIButton> playButton_, doneButton_;
  std::shared_ptr<UIView> toolBar_;
  std::shared_ptr<UIImage> cover_;
  int64_t originStatusBarStyle_ = 0;
  bool needShowStatusBar_ = false;
};
