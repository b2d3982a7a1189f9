#pragma once
// The fixed-size crop editor the camera, the picker grid and the picker preview open: the
// photo editor in crop-only mode (operation type 32) on the option's crop size, pushed
// without animation onto the picker that opened it, whose bar it hides while it shows. It
// answers through the image manager's crop callbacks, not a delegate. Main thread only.
#include <memory>

#include "editor/photo/controller/HXPhotoEditingController.h"

class VNPhotoSizeEditController : public HXPhotoEditingController {
 public:
  // Portrait, crop only, on `image`, cropping to `option`'s size.
  static std::shared_ptr<VNPhotoSizeEditController> initWithImage(const std::shared_ptr<UIImage>& image,
                                                                  std::shared_ptr<ZPBaseOption> option);

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() override { return true; }

 protected:
  VNPhotoSizeEditController() = default;
};
