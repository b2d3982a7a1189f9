/*
 * Keeps two replaceable maker functions and forwards each request for an editor to the matching
 * one, on the main thread. install fills both slots, and calling it again replaces both.
 */
#include "plugins/media/picker/VNPhotoEditorFactory.h"

#include "platform/foundation/MainThreadCheck.h"

namespace {
// A static inside a function is built on first use, so install does not depend on the
// initialisation order of other files.
VNPhotoEditorFactory::SizeEditMaker& sizeEditMaker() {
  static VNPhotoEditorFactory::SizeEditMaker maker;
  return maker;
}
VNPhotoEditorFactory::EditingMaker& editingMaker() {
  static VNPhotoEditorFactory::EditingMaker maker;
  return maker;
}
}  // namespace

void VNPhotoEditorFactory::install(SizeEditMaker sizeEdit, EditingMaker editing) {
  sizeEditMaker() = std::move(sizeEdit);
  editingMaker() = std::move(editing);
}

std::shared_ptr<UIViewController> VNPhotoEditorFactory::makeSizeEditController(const std::shared_ptr<UIImage>& image,
                                                                               const std::shared_ptr<ZPBaseOption>& option) {
  VEXO_DCHECK_MAIN_THREAD();
  // Calling an empty std::function throws, so a maker not yet installed is answered with null
  // instead.
  if (!image || !sizeEditMaker()) return nullptr;
  return sizeEditMaker()(image, option);
}

std::shared_ptr<UIViewController> VNPhotoEditorFactory::makeEditingController(
    const std::shared_ptr<UIImage>& image, double naviHeight, const std::shared_ptr<VNPhotoEditingDelegate>& delegate) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!image || !editingMaker()) return nullptr;
  return editingMaker()(image, naviHeight, delegate);
}
