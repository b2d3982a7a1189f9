#pragma once
// What the full photo editor (VNPhotoEditingController) reports to the picker's preview, on
// the main thread: the finish, with the edit's full-size result or null when nothing was
// changed (or no result image came), and the cancel. The editor never pops itself: the
// delegate does. Held weakly.
#include <memory>

class UIImage;
class UIViewController;

class VNPhotoEditingDelegate {
 public:
  virtual ~VNPhotoEditingDelegate() = default;
  // hx_PhotoEditingController:didFinishPhotoEdit:, with the edit's editPreviewImage.
  virtual void vn_photoEditingControllerDidFinish(UIViewController& editor,
                                                  const std::shared_ptr<UIImage>& editPreviewImage) = 0;
  // hx_PhotoEditingControllerDidCancel:
  virtual void vn_photoEditingControllerDidCancel(UIViewController& editor) = 0;
};
