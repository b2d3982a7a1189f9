// The gallery's fixed-size crop: the three callbacks the photo editor's size editor answers
// through, once the grid or the preview has opened it on the picked photo.
#include <cstdio>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "plugins/media/gallery/ZPGallery.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPCropOutput.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr int64_t kCodeCropFailed = -5;

// "%.0f.jpg": the current time in whole seconds.
std::string cropFileName() {
  char name[40];
  std::snprintf(name, sizeof name, "%.0f.jpg", Clock::timeIntervalSince1970());
  return name;
}
}  // namespace

void ZPGallery::installCropCallbacks(const std::shared_ptr<ZPGalleryOption>& options) {
  // The manager is process-wide and its cancel callback stays after the crop: it holds the
  // plugin weakly.
  std::weak_ptr<ZPGallery> weak = selfAs<ZPGallery>();
  auto manager = VNQMImageManager::manager();
  const std::string callbackId = options->callbackId.value_or("");
  manager->setCropFailCallback([weak, callbackId](NSError) {
    if (auto plugin = weak.lock()) plugin->cropFailed(callbackId);
  });
  manager->setCropCancelCallback([weak](std::shared_ptr<UIViewController> editor) {
    QLRCore::runInMainThread([weak, editor] {
      if (auto plugin = weak.lock()) plugin->cropCancelled(editor);
    });
  });
  manager->setCropSuccessCallback([weak, options](std::shared_ptr<UIImage> cropped) {
    if (auto plugin = weak.lock()) plugin->cropSucceeded(cropped, options);
  });
}

void ZPGallery::cropFailed(const std::string& callbackId) {
  toErrorCallback(callbackId, kCodeCropFailed, errorMsgWithCode(kCodeCropFailed));
  auto self = selfAs<ZPGallery>();
  DispatchQueue::main()->async([self] { self->closeCropPicker(); });
}

void ZPGallery::cropCancelled(const std::shared_ptr<UIViewController>& editor) {
  // Back to the picker, which stays open for another choice.
  if (auto nav = editor ? editor->navigationController() : nullptr) nav->popViewControllerAnimated(false);
}

void ZPGallery::cropSucceeded(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPGalleryOption>& options) {
  auto self = selfAs<ZPGallery>();
  // The picker is down before the file is written and answered.
  QLRCore::syncRunInMainThread([self] { self->closeCropPicker(); });
  const std::string callbackId = options->callbackId.value_or("");
  auto fitted = ZPCropOutput::fittedImage(image, *options);
  const auto data = ZPCropOutput::encodedData(fitted, true, options->quality);
  auto app = appContext();
  // A fresh name each time: a second crop within the same second gets a counter.
  const std::string path =
      app ? JLPathUtil::absolutePath(options->savePath.value_or(""), cropFileName(), "photo_", "png", false, *app)
          : std::string();
  if (!app || !ZPCropOutput::writeToFreshFile(path, data, *app)) return cropFailed(callbackId);
  toSucessCallback(callbackId, nlohmann::json{{"files", {fileURLText(path)}}, {"multiple", true}});
  if (options->saveToAlbum) VNQMImageManager::manager()->savePhotoWithImage(fitted, [](std::optional<NSError>) {});
}

void ZPGallery::closeCropPicker() {
  if (!pickerController_) return;
  dismissImagePickerController();
  closePickerController();
}
