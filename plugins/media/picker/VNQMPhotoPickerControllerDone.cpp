// The grid's Done: the selection gathered into photos, assets and infos, then reported.
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"

namespace {
// One Done run: an entry per selected model, null until its request answers. Main thread.
struct DoneRun {
  // The vectors share one index, the model's place in the selection. Answers can arrive in any
  // order and still land in the order the user picked.
  std::vector<std::shared_ptr<UIImage>> photos;
  std::vector<std::shared_ptr<PHAsset>> assets;
  std::vector<std::optional<PHImageResultInfo>> infos;
  std::vector<bool> dropped;  // an edited photo that could not be saved: left out of the report
  bool waiting = true;        // NO while the iCloud alert is up
  // Null until iCloud progress first calls for it. It is kept afterwards, so one run shows one
  // alert at most and can hide it at the end.
  std::shared_ptr<UIAlertController> alert;
  // Picture answers, save answers and progress calls all try to finish the run; this flag lets the
  // first success report and stops the rest.
  bool reported = false;

  // A dropped entry counts as answered. With photos {P, null, null} and the second dropped, the
  // third still holds the run back.
  bool complete() const {
    for (size_t i = 0; i < photos.size(); ++i)
      if (!photos[i] && !dropped[i]) return false;
    return true;
  }
};

// Swaps the first %zd for the number, so a minimum of 2 reads "Select a minimum of 2 photos". Text
// without the placeholder comes back unchanged.
std::string formatted(std::string text, int64_t number) {
  if (auto at = text.find("%zd"); at != std::string::npos) text.replace(at, 3, std::to_string(number));
  return text;
}
}  // namespace

// Checks the minimum, then either reports the assets alone or requests a picture for each selected
// model. The answers fill a shared DoneRun, and the last one leads to didGetAllPhotos, which
// decides when the delegate and the handlers hear of it.
void VNQMPhotoPickerController::doneButtonClick() {
  auto nav = picker();
  if (!nav) return;
  auto self = selfAs<VNQMPhotoPickerController>();
  if (doneButton_) doneButton_->setEnabled(false);
  // A minimum of 0 means there is none. With a minimum of 3 and 2 selected, the alert appears and
  // nothing is requested.
  if (nav->minImagesCount() != 0 && int64_t(nav->selectedModels().size()) < nav->minImagesCount()) {
    nav->showAlertWithTitle(formatted(vnqm_localizedStringForKey("Select a minimum of %zd photos"), nav->minImagesCount()));
    return;
  }
  cleanIsNotExistImage();
  // A copy, taken after the clean-up above. The indexes used by the callbacks stay valid even if
  // the picker's selection changes while requests are out.
  const auto selected = nav->selectedModels();
  if (selected.empty()) {
    didGetAllPhotos({}, {}, {});
    nav->dismissViewControllerAnimated(true);
    return;
  }
  nav->showProgressHUD();
  // No picture is loaded on this path, so photos and infos are reported as empty lists and must
  // not be indexed alongside the assets.
  if (nav->onlyReturnAsset()) {
    std::vector<std::shared_ptr<PHAsset>> assets;
    for (const auto& m : selected) assets.push_back(m->asset);
    didGetAllPhotos({}, std::move(assets), {});
    return;
  }
  // Shared, because the callbacks that fill it outlive this function.
  auto run = std::make_shared<DoneRun>();
  // Sized before the first request goes out. If the lists grew as answers came in, the first
  // answer would look like a complete run and be reported alone.
  run->photos.resize(selected.size());
  run->assets.resize(selected.size());
  run->infos.resize(selected.size());
  run->dropped.resize(selected.size());
  auto manager = VNQMImageManager::manager();
  manager->setShouldFixOrientation(true);
  const double photoWidth = nav->photoWidth();
  // Weak, so pending requests do not keep a closed page or picker alive. If either is gone, the
  // run ends without a report.
  std::weak_ptr<VNQMPhotoPickerController> weak = self;
  std::weak_ptr<VNQMImagePickerController> weakNav = nav;
  // The run reports once every entry is in (or left out), unless the iCloud alert is up.
  auto finishIfComplete = [weak, weakNav, run] {
    auto self = weak.lock();
    auto nav = weakNav.lock();
    if (!self || !nav || run->reported || !run->complete() || !run->waiting) return;
    // Set before anything is handed on, so a further answer arriving during the report cannot
    // start a second one.
    run->reported = true;
    nav->hideAlertView(run->alert);
    std::vector<std::shared_ptr<UIImage>> photos;
    std::vector<std::shared_ptr<PHAsset>> assets;
    std::vector<PHImageResultInfo> infos;
    // The three lists are built in step, so position k means the same item in each. If the second
    // of three entries was dropped, the report holds the first and third at positions 0 and 1.
    for (size_t i = 0; i < run->photos.size(); ++i) {
      if (run->dropped[i]) continue;
      photos.push_back(run->photos[i]);
      assets.push_back(run->assets[i]);
      infos.push_back(run->infos[i].value_or(PHImageResultInfo{}));
    }
    self->didGetAllPhotos(std::move(photos), std::move(assets), std::move(infos));
  };
  for (size_t i = 0; i < selected.size(); ++i) {
    auto model = selected[i];
    manager->getPhotoWithAsset(
        model->asset,
        [run, i, model, photoWidth, finishIfComplete](std::shared_ptr<UIImage> photo, const PHImageResultInfo& info,
                                                      bool degraded) {
          // A degraded picture is a quick preview and would otherwise end up in the report. An
          // entry that is already filled or dropped keeps its first outcome.
          if (degraded || !photo || run->photos[i] || run->dropped[i]) return;
          if (model->editedImage) {
            // The edit becomes an asset of its own; the report names that asset.
            auto edited = model->editedImage;
            VNQMImageManager::manager()->savePhotoWithImage(
                edited, [run, i, edited, info, finishIfComplete](std::optional<NSError> error, std::string identifier) {
                  // The save returns just an identifier, so the asset is fetched back by it. A
                  // failed save and an identifier that finds nothing are treated alike.
                  auto found = error ? nullptr : PHAsset::fetchAssetsWithLocalIdentifiers({identifier});
                  if (!found || found->count() == 0) {
                    SystemLog::write("error is " + (error ? error->localizedDescription() : std::string("no asset")));
                    // Marking the entry lets the run finish without it; left null and unmarked, it
                    // would hold back all the others.
                    run->dropped[i] = true;
                  } else {
                    run->photos[i] = edited;
                    run->infos[i] = info;
                    run->assets[i] = found->objectAtIndex(0);
                  }
                  finishIfComplete();
                });
            return;
          }
          // Keeps the proportions at the requested width: a 4000 by 3000 photo at width 800 gets
          // height 600. Fractions are rounded down, and the lower bound of 1 avoids dividing by a
          // zero width.
          const double height = std::floor(photoWidth * photo->size().height / std::max(1.0, photo->size().width));
          run->photos[i] = VNQMImageManager::scaleImage(photo, CGSizeMake(photoWidth, height));
          run->infos[i] = info;
          run->assets[i] = model->asset;
          finishIfComplete();
        },
        [weakNav, run, finishIfComplete](double progress, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
          auto nav = weakNav.lock();
          if (!nav) return;
          // The first progress below 1 swaps the HUD for the alert and pauses reporting. Later
          // calls find the alert already set and change nothing until progress reaches 1.
          if (progress < 1 && run->waiting && !run->alert) {
            nav->hideProgressHUD();
            run->alert = nav->showAlertWithTitle(vnqm_localizedStringForKey("Synchronizing photos from iCloud"));
            run->waiting = false;
          } else if (progress >= 1) {
            // Pictures that arrived during the pause could not report, so finishing is tried again
            // here. Without this call a run whose last picture came first would stay silent.
            run->waiting = true;
            finishIfComplete();
          }
        },
        true);
  }
}

void VNQMPhotoPickerController::didGetAllPhotos(std::vector<std::shared_ptr<UIImage>> photos,
                                                std::vector<std::shared_ptr<PHAsset>> assets,
                                                std::vector<PHImageResultInfo> infoArr) {
  auto nav = picker();
  if (!nav) return;
  auto self = selfAs<VNQMPhotoPickerController>();
  // Without automatic dismissal the host hears at once, with the picker still on screen. Otherwise
  // the report waits until the dismissal has completed, so the host can present something of its
  // own from the callback.
  if (!nav->autoDismiss()) return callDelegateMethodWithPhotos(photos, assets, infoArr);
  std::weak_ptr<VNQMPhotoPickerController> weak = self;
  // The lists are captured by value because they are used after this function has returned.
  nav->dismissViewControllerAnimated(true, [weak, photos, assets, infoArr] {
    if (auto self = weak.lock()) self->callDelegateMethodWithPhotos(photos, assets, infoArr);
  });
}

void VNQMPhotoPickerController::callDelegateMethodWithPhotos(const std::vector<std::shared_ptr<UIImage>>& photos,
                                                             const std::vector<std::shared_ptr<PHAsset>>& assets,
                                                             const std::vector<PHImageResultInfo>& infoArr) {
  auto nav = picker();
  if (!nav) return;
  auto delegate = nav->pickerDelegate();
  const bool original = isSelectOriginalPhoto_;
  // A picker for exactly one video reports a single cover and asset instead of lists. Either is
  // null when its list is empty, as the cover is when only assets were asked for.
  if (!nav->allowPickingImage() && nav->allowPickingVideo() && nav->maxImagesCount() == 1) {
    auto cover = photos.empty() ? nullptr : photos.front();
    auto asset = assets.empty() ? nullptr : assets.front();
    if (delegate) delegate->imagePickerController(*nav, cover, asset, original);
    if (nav->didFinishPickingVideoHandle) nav->didFinishPickingVideoHandle(cover, asset);
    return;
  }
  // Both delegate forms are called, the one without infos first, so a delegate that implements
  // both hears of the same selection twice. The handlers below are called in addition to the
  // delegate, not in place of it.
  if (delegate) {
    delegate->imagePickerController(*nav, photos, assets, original);
    delegate->imagePickerController(*nav, photos, assets, original, infoArr);
  }
  if (nav->didFinishPickingPhotosHandle) nav->didFinishPickingPhotosHandle(photos, assets, original);
  if (nav->didFinishPickingPhotosWithInfosHandle) nav->didFinishPickingPhotosWithInfosHandle(photos, assets, original, infoArr);
}
