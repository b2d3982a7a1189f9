/*
 * Builds the crop editor completely before handing it out, then ties the navigation bar's
 * visibility to the time the editor is on screen.
 */
#include "plugins/media/picker/editing/VNPhotoSizeEditController.h"

#include "editor/photo/controller/HXPhotoEditOperationType.h"
#include "platform/ui/UINavigationController.h"

std::shared_ptr<VNPhotoSizeEditController> VNPhotoSizeEditController::initWithImage(const std::shared_ptr<UIImage>& image,
                                                                                    std::shared_ptr<ZPBaseOption> option) {
  // The constructor is protected, which rules out make_shared; a plain new works here because this
  // is a static member.
  std::shared_ptr<VNPhotoSizeEditController> controller(new VNPhotoSizeEditController());
  controller->initBase(1);
  controller->setOperationType(HXPhotoEditOperationTypeCrop);
  controller->setOption(std::move(option));
  controller->setEditImage(image);
  return controller;
}

void VNPhotoSizeEditController::viewWillAppear(bool animated) {
  HXPhotoEditingController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void VNPhotoSizeEditController::viewWillDisappear(bool animated) {
  HXPhotoEditingController::viewWillDisappear(animated);
  // The bar is shown outright, not put back to a remembered state. Without a navigation controller
  // there is nothing to do.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}
