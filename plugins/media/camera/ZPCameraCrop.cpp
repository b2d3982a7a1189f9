// The camera's fixed-size crop: the picker shown inside a full-screen host, the photo handed
// to the photo editor's size editor, and the three crop callbacks the editor answers through.
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitTypes.h"
#include "plugins/media/camera/ZPCamera.h"
#include "plugins/media/camera/ZPEmptyBlackViewController.h"
#include "plugins/media/camera/ZPImagePickerController.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPCameraOption.h"
#include "plugins/media/shared/ZPCropOutput.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr int64_t kCodeCropFailed = -5;
constexpr double kEditorPopDelay = 1.0;  // the camera is up again in the host before the editor goes
}  // namespace

bool ZPCamera::isCropCapture(const ZPCameraOption& options) const {
  return options.captureMode == 1 && options.isCropMode();
}

void ZPCamera::presentInCropHost(const std::shared_ptr<ZPImagePickerController>& picker) {
  emptyViewController_->addImagePicker(picker);
  // After an editor cancel the host is still up: only its picker changed.
  if (editCanceled_) return;
  emptyViewController_->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  presentViewController(emptyViewController_, false);
}

void ZPCamera::prepareCrop(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPGalleryOption>& galleryOption) {
  auto self = selfAs<ZPCamera>();
  auto options = mOptions;
  const std::string callbackId = options->callbackId.value_or("");
  const std::string target = saveFileName;
  const bool saveToAlbum = galleryOption->saveToAlbum;
  auto manager = VNQMImageManager::manager();
  // The callbacks hold what this capture answers with, so they read no state of the main
  // thread from the editor's queue, and the plugin weakly: the manager is process-wide, and
  // the cancel callback stays in it after the crop.
  std::weak_ptr<ZPCamera> weak = self;
  manager->setCropFailCallback([weak, callbackId](NSError) {
    if (auto plugin = weak.lock()) plugin->cropFailed(callbackId);
  });
  manager->setCropCancelCallback([weak](std::shared_ptr<UIViewController> editor) {
    QLRCore::runInMainThread([weak, editor] {
      if (auto plugin = weak.lock()) plugin->cropCancelled(editor);
    });
  });
  manager->setCropSuccessCallback([weak, options, target, saveToAlbum](std::shared_ptr<UIImage> cropped) {
    if (auto plugin = weak.lock()) plugin->cropSucceeded(cropped, options, target, saveToAlbum);
  });
  std::weak_ptr<ZPImagePickerController> picker = pickerController_;
  DispatchQueue::main()->async([self, image, options, picker, callbackId] {
    auto editor = VNPhotoEditorFactory::makeSizeEditController(image, options);
    auto shown = picker.lock();
    if (!editor || !shown) return self->cropFailed(callbackId);
    VNQMImageManager::manager()->setOriginalEditImage(image);
    shown->pushViewController(editor, false);
  });
}

void ZPCamera::cropFailed(const std::string& callbackId) {
  SystemLog::write("照片编辑失败");
  if (!callbackId.empty())
    toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, kCodeCropFailed,
                                                             errorMsgWithCode(kCodeCropFailed))
                               .toJSONString());
  auto self = selfAs<ZPCamera>();
  DispatchQueue::main()->async([self] {
    self->dismissImagePickerController();
    self->editCanceled_ = false;
  });
}

void ZPCamera::cropCancelled(const std::shared_ptr<UIViewController>& editor) {
  // The page stays the plugin's: the camera that opens again answers the same call.
  hasPendingOperation_ = false;
  pickerController_.reset();
  editCanceled_ = true;
  if (command) captureImage(*command);
  std::weak_ptr<UINavigationController> stack = editor ? editor->navigationController() : nullptr;
  DispatchQueue::main()->asyncAfter(kEditorPopDelay, [stack] {
    if (auto nav = stack.lock()) nav->popViewControllerAnimated(false);
  });
}

void ZPCamera::cropSucceeded(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPCameraOption>& options,
                             const std::string& target, bool saveToAlbum) {
  const std::string callbackId = options->callbackId.value_or("");
  auto fitted = ZPCropOutput::fittedImage(image, *options);
  const auto data = ZPCropOutput::encodedData(fitted, options->encodingType != 0, options->quality);
  auto app = appContext();
  // A photo path that is missing, taken, outside the writable roots or unwritable fails the crop.
  if (!app || !ZPCropOutput::writeToFreshFile(target, data, *app)) return cropFailed(callbackId);
  auto self = selfAs<ZPCamera>();
  const std::string page = pagePath(target);
  QLRCore::runInMainThread([self, page, callbackId] {
    if (auto app = self->appContext()) app->appWindow().recoveryCrashWebview();
    self->result(1, page, callbackId);
  });
  DispatchQueue::main()->async([self] { self->finishCrop(); });
  if (saveToAlbum)
    VNQMImageManager::manager()->savePhotoWithImage(fitted, [](std::optional<NSError> error) {
      if (error) SystemLog::write("error is " + error->localizedDescription());
    });
}

void ZPCamera::finishCrop() {
  auto self = selfAs<ZPCamera>();
  auto host = emptyViewController_;
  auto finished = [self] {
    self->hasPendingOperation_ = false;
    self->pickerController_.reset();
    self->editCanceled_ = false;
  };
  if (host) host->dismissViewControllerAnimated(false, finished);
  else finished();
}
