/*
 * Sets up the general photo editor for the preview and translates its reports. initWithImage makes
 * the controller its own delegate, so the editor's finish and cancel arrive here and go on to the
 * preview's delegate. That delegate is held weakly: if it is gone, the report is dropped.
 */
#include "plugins/media/picker/editing/VNPhotoEditingController.h"

#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/controller/HXPhotoEditOperationType.h"
#include "platform/ui/UINavigationController.h"
#include "plugins/media/picker/VNPhotoEditingDelegate.h"

namespace {
// Draw, text, splash and crop: what the preview offers.
constexpr HXPhotoEditOperationType kPreviewTools = HXPhotoEditOperationTypeDraw | HXPhotoEditOperationTypeText |
                                                   HXPhotoEditOperationTypeSplash | HXPhotoEditOperationTypeCrop;
}  // namespace

std::shared_ptr<VNPhotoEditingController> VNPhotoEditingController::initWithImage(
    const std::shared_ptr<UIImage>& image, double naviHeight, const std::shared_ptr<VNPhotoEditingDelegate>& delegate) {
  // The constructor is protected, which std::make_shared cannot reach, so the object is made with
  // new. It has to be in a shared pointer before it can be set as its own delegate.
  std::shared_ptr<VNPhotoEditingController> controller(new VNPhotoEditingController());
  controller->initBase(1);
  controller->setNaviHeight(naviHeight);
  controller->editingDelegate_ = delegate;
  controller->setDelegate(controller);
  controller->setOperationType(kPreviewTools);
  controller->setEditImage(image);
  return controller;
}

void VNPhotoEditingController::viewWillAppear(bool animated) {
  HXPhotoEditingController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void VNPhotoEditingController::viewWillDisappear(bool animated) {
  HXPhotoEditingController::viewWillDisappear(animated);
  // Undoes the hiding in viewWillAppear, so the page below gets its bar back however the editor
  // leaves.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VNPhotoEditingController::hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController&,
                                                                           const std::shared_ptr<HXPhotoEdit>& photoEdit) {
  // A null edit is passed on as a null picture, so the preview still hears of the finish.
  if (auto d = editingDelegate_.lock()) d->vn_photoEditingControllerDidFinish(*this, photoEdit ? photoEdit->editPreviewImage() : nullptr);
}

std::optional<Done> VNPhotoEditingController::hx_PhotoEditingControllerDidCancel(HXPhotoEditingController&) {
  if (auto d = editingDelegate_.lock()) d->vn_photoEditingControllerDidCancel(*this);
  return done;
}
