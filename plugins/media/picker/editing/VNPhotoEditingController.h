#pragma once
// The full photo editor the picker preview opens on a photo: draw, text, splash and crop
// (operation type 45) under the preview's bar height, pushed without animation onto the
// picker, whose bar it hides while it shows. It is its own editor delegate and passes the
// finish (the edit's full-size picture, or null when nothing changed) and the cancel on to
// the preview. Main thread only.
#include <memory>
#include <optional>

#include "editor/photo/controller/HXPhotoEditingController.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"

class VNPhotoEditingDelegate;

class VNPhotoEditingController : public HXPhotoEditingController, public HXPhotoEditingControllerDelegate {
 public:
  static std::shared_ptr<VNPhotoEditingController> initWithImage(const std::shared_ptr<UIImage>& image, double naviHeight,
                                                                 const std::shared_ptr<VNPhotoEditingDelegate>& delegate);

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() override { return true; }

  // ---- HXPhotoEditingControllerDelegate: handed on to the preview ----
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController& controller,
                                                   const std::shared_ptr<HXPhotoEdit>& photoEdit) override;
  std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController& controller) override;

 protected:
  VNPhotoEditingController() = default;

 private:
  std::weak_ptr<VNPhotoEditingDelegate> editingDelegate_;
};
