// The preview's hand-offs to the photo editor: Edit opens the full editor on the photo on
// show and takes its result back; Done with a crop size opens the size editor, which answers
// the gallery's crop callbacks.
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPreviewController.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
// Seconds, counted from the block that reloads the page, not from the moment the editor reports
// its result.
constexpr double kPopAfterEdit = 0.5;  // the edited page shows before the editor goes

// Does nothing when either pointer is null, so callers can pass the picker and the factory's
// result unchecked.
void pushEditor(const std::shared_ptr<VNQMImagePickerController>& nav, const std::shared_ptr<UIViewController>& editor) {
  if (!nav || !editor) return;
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  nav->pushViewController(editor, false);
}

// The editor leaves the picker's stack, without animation.
void popEditor(const std::weak_ptr<UIViewController>& editor) {
  // The editor is held weakly while the pop waits, so one that is already gone, or is in no
  // navigation stack, makes this a no-op.
  auto shown = editor.lock();
  if (auto nav = shown ? shown->navigationController() : nullptr) nav->popViewControllerAnimated(false);
}
}  // namespace

void VNQMPhotoPreviewController::editButtonClick() {
  auto model = currentModel();
  if (!model || model->type != VNQMAssetModelMediaTypePhoto) return;
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  // The picture arrives through a callback, so the preview is captured weakly: closing it in the
  // meantime drops the request's result instead of keeping the controller alive.
  VNQMImageManager::manager()->getImageForEditingWithModel(model, [weak](std::shared_ptr<UIImage> image) {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = std::static_pointer_cast<VNPhotoEditingDelegate>(self);
    pushEditor(self->picker(), VNPhotoEditorFactory::makeEditingController(image, self->naviBar_->frame().size.height, delegate));
  });
}

void VNQMPhotoPreviewController::openSizeEditor(const std::shared_ptr<VNQMAssetModel>& model) {
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  // Taken when Done is pressed and captured with the callback, so the editor gets that option even
  // if the manager's is replaced while the picture loads.
  auto option = VNQMImageManager::manager()->option();
  VNQMImageManager::manager()->getImageForEditingWithModel(model, [weak, option](std::shared_ptr<UIImage> image) {
    auto self = weak.lock();
    auto editor = self ? VNPhotoEditorFactory::makeSizeEditController(image, option) : nullptr;
    if (!editor) return;
    // Stored before the push, so the editor's original is in place when it comes up, and only once
    // an editor exists, so a failed creation leaves the previous one untouched.
    VNQMImageManager::manager()->setOriginalEditImage(image);
    pushEditor(self->picker(), editor);
  });
}

void VNQMPhotoPreviewController::vn_photoEditingControllerDidFinish(UIViewController& editor,
                                                                    const std::shared_ptr<UIImage>& editPreviewImage) {
  updateEditPhoto(editPreviewImage, editor);
}

void VNQMPhotoPreviewController::vn_photoEditingControllerDidCancel(UIViewController& editor) {
  std::weak_ptr<UIViewController> weakEditor = editor.weakAs<UIViewController>();
  // Popping on a later turn of the main queue lets the editor's own callback return before it
  // leaves the stack.
  DispatchQueue::main()->async([weakEditor] { popEditor(weakEditor); });
}

void VNQMPhotoPreviewController::updateEditPhoto(const std::shared_ptr<UIImage>& editPreviewImage, UIViewController& editor) {
  auto model = currentModel();
  if (!model) return;
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  std::weak_ptr<UIViewController> weakEditor = editor.weakAs<UIViewController>();
  if (!editPreviewImage) {
    // Finished without changes: the photo on show is picked, then the preview is back.
    DispatchQueue::main()->async([weak, weakEditor] {
      // select() toggles, so without the isSelected() check a photo that was already picked would
      // be deselected here.
      if (auto self = weak.lock(); self && !self->selectButton_->isSelected()) self->select();
      popEditor(weakEditor);
    });
    return;
  }
  // The edit is on the model before the reload is queued, and the index is copied now, so paging
  // before the block runs cannot redirect the reload to another page.
  model->editedImage = editPreviewImage;
  const int64_t index = currentIndex;
  DispatchQueue::main()->async([weak, weakEditor, index] {
    if (auto self = weak.lock()) self->collectionView_->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(index, 0)});
    // Scheduled even when the preview is gone, since the pop depends on the editor alone.
    DispatchQueue::main()->asyncAfter(kPopAfterEdit, [weakEditor] { popEditor(weakEditor); });
  });
  // Runs synchronously, ahead of the queued reload and pop, so the listener hears of the edit
  // while the editor is still on top.
  if (editPhotoImageBlock) editPhotoImageBlock(model, index);
}
