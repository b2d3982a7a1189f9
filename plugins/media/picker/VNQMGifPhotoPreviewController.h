#pragma once
// The album picker's single-GIF page: shows one animated GIF; Done reports the picture on
// show (its still until the animation has loaded) with its asset to the picker's delegate and
// GIF block. For any caller holding a GIF model inside the picker; main thread only.
#include <memory>

#include "platform/ui/UIViewController.h"

class UIButton;
class UILabel;
class UIView;
class VNQMImagePickerController;
class VNQMPhotoPreviewView;
struct VNQMAssetModel;

class VNQMGifPhotoPreviewController : public UIViewController {
 public:
  std::shared_ptr<VNQMAssetModel> model;  // set before the page is pushed

  void signleTapAction();
  void doneButtonClick();

  std::shared_ptr<VNQMPhotoPreviewView> previewView() const { return previewView_; }
  std::shared_ptr<UIView> toolBar() const { return toolBar_; }
  std::shared_ptr<UILabel> byteLabel() const { return byteLabel_; }

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<VNQMImagePickerController> picker() const;
  void configPreviewView();
  void configBottomToolBar();
  void callDelegateMethod();

  // main thread
  std::shared_ptr<VNQMPhotoPreviewView> previewView_;
  std::shared_ptr<UIView> toolBar_;
  std::shared_ptr<UIButton> doneButton_;
  std::shared_ptr<UILabel> byteLabel_;
  int64_t originStatusBarStyle_ = 0;
};
