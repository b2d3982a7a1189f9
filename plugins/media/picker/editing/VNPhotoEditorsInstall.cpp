/*
 * Gives the factory two functions, one for the size editor and one for the full editor, each
 * making a new controller per call. They capture nothing, so they depend on no object's lifetime
 * and can stay installed.
 */
#include "plugins/media/picker/editing/VNPhotoEditorsInstall.h"

#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/editing/VNPhotoEditingController.h"
#include "plugins/media/picker/editing/VNPhotoSizeEditController.h"

void installVNPhotoEditors() {
  VNPhotoEditorFactory::install(
      [](const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPBaseOption>& option) {
        return std::static_pointer_cast<UIViewController>(VNPhotoSizeEditController::initWithImage(image, option));
      },
      [](const std::shared_ptr<UIImage>& image, double naviHeight, const std::shared_ptr<VNPhotoEditingDelegate>& delegate) {
        return std::static_pointer_cast<UIViewController>(VNPhotoEditingController::initWithImage(image, naviHeight, delegate));
      });
}
