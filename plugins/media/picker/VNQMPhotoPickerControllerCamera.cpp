// The grid's camera cell: the system camera, its capture saved to the library, then the new
// asset selected (or, with one item at most, picked at once).
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMCollectionView.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"
#include "plugins/media/picker/VNQMPhotoPreviewController.h"

namespace {
// The system answers this URL by opening the app's own page in Settings, where camera access can
// be switched on.
constexpr const char* kAppSettingsURL = "app-settings:";

// The display name wins over the bundle name. A key that is absent or holds something other than a
// string is passed over, and with neither usable the result is empty, so the alert text then
// simply has no name in it.
std::string appName() {
  const auto info = VNQMCommonTools::qm_getInfoDictionary();
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
    if (info.is_object() && info.contains(key) && info[key].is_string()) return info[key].get<std::string>();
  return std::string();
}
}  // namespace

// Settles camera permission before any camera screen exists. A refusal ends in an alert, an
// undecided state asks the system and continues from its answer, and an authorized state goes
// straight to pushImagePickerController. The capture then comes back through
// imagePickerController, and a saved one ends in reloadPhotoArrayWithMediaType.
void VNQMPhotoPickerController::takePhoto() {
  const auto status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  if (status == AVAuthorizationStatus::Restricted || status == AVAuthorizationStatus::Denied) {
    std::string message = vnqm_localizedStringForKey("Please allow %@ to access your camera in \"Settings -> Privacy -> Camera\"");
    // The localized text carries an Objective-C placeholder, so its two characters are swapped for
    // the name by hand. A translation without the placeholder is shown as it stands.
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, appName());
    auto alert = UIAlertController::alertControllerWithTitle(vnqm_localizedStringForKey("Can not use camera"), message,
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Cancel"), UIAlertActionStyle::Cancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Setting"), UIAlertActionStyle::Default,
                                                    [](UIAlertAction&) {
                                                      UIApplication::sharedApplication()->openURL(kAppSettingsURL, nlohmann::json::object(), nullptr);
                                                    }));
    presentViewController(alert, true);
    return;
  }
  if (status == AVAuthorizationStatus::NotDetermined) {
    // The system may call back on a queue other than the main one, so the UI work hops to the main
    // queue. The weak pointer covers a page closed while the question was on screen, and a refusal
    // here leaves the grid as it was.
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [weak](bool granted) {
      if (!granted) return;
      DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->pushImagePickerController();
      });
    });
    return;
  }
  pushImagePickerController();
}

void VNQMPhotoPickerController::pushImagePickerController() {
  auto nav = picker();
  if (!nav) return;
  // With no camera, as in a simulator, the tap leaves a log line and nothing is presented.
  if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
    std::string text = VNLocalizable::devLocalizedStringForKey("The camera cannot be opened in the emulator, please use it in the real machine");
    SystemLog::write(text);
    return;
  }
  // The camera object is kept in a member while its screen is up, and both the capture and the
  // cancel callback clear it. The delegate is therefore set here, once per object.
  if (!imagePickerVc_) {
    imagePickerVc_ = std::make_shared<UIImagePickerController>();
    imagePickerVc_->setDelegate(std::static_pointer_cast<UIImagePickerControllerDelegate>(selfAs<VNQMPhotoPickerController>()));
  }
  imagePickerVc_->setSourceType(UIImagePickerControllerSourceType::Camera);
  std::vector<std::string> types;
  // The picker's two switches decide what the camera offers: both on gives image and movie, photos
  // alone gives just image. The duration limit matters for movies only, so it is set in that
  // branch.
  if (nav->allowTakePicture()) types.push_back(kUTTypeImage);
  if (nav->allowTakeVideo()) {
    types.push_back(kUTTypeMovie);
    imagePickerVc_->setVideoMaximumDuration(nav->videoMaximumDuration());
  }
  imagePickerVc_->setMediaTypes(types);
  imagePickerVc_->setModalPresentationStyle(UIModalPresentationStyle::OverCurrentContext);
  // The host's block runs after the settings above and before the screen appears, so whatever it
  // changes on the camera wins.
  if (nav->uiImagePickerControllerSettingBlock) nav->uiImagePickerControllerSettingBlock(*imagePickerVc_);
  presentViewController(imagePickerVc_, true);
}

std::optional<Done> VNQMPhotoPickerController::imagePickerController(UIImagePickerController& camera,
                                                                     const UIImagePickerMediaInfo& info) {
  auto self = selfAs<VNQMPhotoPickerController>();
  // The camera closes first, whatever was captured. Saving goes on behind it with the progress HUD
  // over the grid.
  camera.dismissViewControllerAnimated(true);
  auto nav = picker();
  if (!nav) return done;
  std::weak_ptr<VNQMPhotoPickerController> weak = self;
  // The type is copied because the save answers later, when the info reference may no longer be
  // valid.
  const std::string type = info.mediaType;
  auto saved = [weak, type](std::optional<NSError> error) {
    if (error) return;  // the HUD stays until the page goes
    if (auto self = weak.lock()) self->reloadPhotoArrayWithMediaType(type);
  };
  auto manager = VNQMImageManager::manager();
  if (type == kUTTypeImage) {
    nav->showProgressHUD();
    // The explicit SaveCompletion wraps a callback that takes just the error. The Done code passes
    // this same method a callback that also receives the new asset's identifier, which is not
    // needed here because the reload finds the asset by its position.
    manager->savePhotoWithImage(info.originalImage, VNQMImageManager::SaveCompletion(saved));
  } else if (type == kUTTypeMovie && info.mediaURL) {
    // A movie needs a file URL to be saved. Without one, or with another media type, no HUD goes
    // up and the grid stays unchanged.
    nav->showProgressHUD();
    manager->saveVideoWithUrl(*info.mediaURL, saved);
  }
  // Each capture gets a new camera screen.
  imagePickerVc_.reset();
  return done;
}

std::optional<Done> VNQMPhotoPickerController::imagePickerControllerDidCancel(UIImagePickerController& camera) {
  camera.dismissViewControllerAnimated(true);
  imagePickerVc_.reset();
  return done;
}

// Runs after a successful save. It fetches the camera roll again, takes the newest asset from the
// end that the sort order puts it on, and adds that one model to the grid's list. The models
// already there stay the same objects, so their selected state survives.
void VNQMPhotoPickerController::reloadPhotoArrayWithMediaType(const std::string& mediaType) {
  auto nav = picker();
  if (!nav) return;
  // Holds the page alive until this function returns, which the raw this captured in the album
  // callback relies on.
  auto self = selfAs<VNQMPhotoPickerController>();
  auto manager = VNQMImageManager::manager();
  // The code relies on this callback, and on the asset callback after it, having run by the time
  // each call returns: model_ is read on the next statement, and fetched is a local captured by
  // reference.
  manager->getCameraRollAlbum(nav->allowPickingVideo(), nav->allowPickingImage(), false,
                              [this](std::shared_ptr<VNQMAlbumModel> album) { model_ = std::move(album); });
  Models fetched;
  if (model_ && model_->result())
    manager->getAssetsFromFetchResult(model_->result(), nav->allowPickingVideo(), nav->allowPickingImage(),
                                      [&fetched](Models models) { fetched = std::move(models); });
  // Hidden before the empty check, so a fetch that finds nothing does not leave the HUD up.
  nav->hideProgressHUD();
  if (fetched.empty()) return;
  const bool ascending = nav->sortAscendingByModificationDate();
  // Oldest first, A and B become A, B, C with the new C at the back; newest first, B and A become
  // C, B, A with it at the front. The insertion below uses the same end.
  auto newest = ascending ? fetched.back() : fetched.front();
  if (!models_) models_.emplace();
  if (ascending) models_->push_back(newest);
  else models_->insert(models_->begin(), newest);
  if (nav->maxImagesCount() > 1) {
    // With a maximum of 9 and 8 selected, the capture becomes the ninth. With 9 already selected
    // it is shown but left unselected, as is a movie when several videos may not be picked
    // together.
    if (int64_t(nav->selectedModels().size()) < nav->maxImagesCount() &&
        (mediaType != kUTTypeMovie || nav->allowPickingMultipleVideo())) {
      // The model's flag and the picker's list both record a selection, so they are changed
      // together, and the tool bar is refreshed after both.
      newest->isSelected = true;
      nav->addSelectedModel(newest);
      refreshBottomToolBarStatus();
    }
    if (collectionView_) {
      // The reload comes before the scroll, so that the new item is part of the content being
      // scrolled.
      collectionView_->setHidden(true);
      collectionView_->reloadData();
    }
    shouldScrollToBottom_ = true;
    scrollCollectionViewToBottom();
    return;
  }
  // Cropping needs the user's hand, so the capture opens in the preview instead of being picked.
  // The index points at the new model: with 5 models it is 4 when ascending and 0 otherwise.
  if (nav->allowCrop()) {
    auto preview = std::make_shared<VNQMPhotoPreviewController>();
    preview->models = *models_;
    preview->currentIndex = ascending ? int64_t(models_->size()) - 1 : 0;
    pushPhotoPrevireViewController(preview);
    return;
  }
  // Must come before Done, which reads the picker's selection to know what to report.
  nav->addSelectedModel(newest);
  doneButtonClick();
}
