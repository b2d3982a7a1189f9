// What the gallery writes once the user confirms: one file per item, written one after
// another while the picker stays up with its progress indicator, then one answer.
#include <cstdio>
#include <filesystem>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/VNURLEncode.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/YRImageFormat.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/gallery/ZPGallery.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/shared/UIImageDownScaling.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
// The two negative codes leave as bare plugin results with an error status, while the video code
// goes through toErrorCallback together with its text from errorMsgWithCode.
constexpr int64_t kCodeNoPhotos = -4;
constexpr int64_t kCodeNothingWritten = -5;
constexpr int64_t kCodeVideoExport = 1;

std::string fileURLOf(const std::string& path) {
  return path.find("file://") != std::string::npos ? path : "file://" + vn_URLEncode(path);
}

// "%.0f-%@-%@": the creation date in seconds, the kind of file and the asset's name.
std::string photoFileName(double creationDate, bool original, const std::string& filename) {
  char seconds[32];
  // "%.0f" rounds to the nearest second instead of cutting off: 1700000000.6 with a compressed
  // IMG_1.JPG gives "1700000001-compressed-IMG_1.JPG".
  std::snprintf(seconds, sizeof seconds, "%.0f", creationDate);
  return std::string(seconds) + "-" + (original ? "origin" : "compressed") + "-" + filename;
}

bool isHEIF(const PHAsset& asset) {
  const auto type = asset.valueForKey("uniformTypeIdentifier");
  return type == "public.heif" || type == "public.heic";
}
}  // namespace

// Starts the chain and returns before the files are written. processItem(0) handles the first
// item, its report reaches postNotification, and that either starts the next item or sends the
// answer. The selection stored here must stay unchanged until then, because each step looks its
// asset up by index.
std::optional<Done> ZPGallery::imagePickerController(VNQMImagePickerController& picker,
                                                     const std::vector<std::shared_ptr<UIImage>>& photos,
                                                     const std::vector<std::shared_ptr<PHAsset>>& assets,
                                                     bool original, const std::vector<PHImageResultInfo>&) {
  auto self = selfAs<ZPGallery>();
  // A callback from a picker that is no longer the current one is ignored, so it cannot replace
  // the selection or the options of the pick in hand.
  if (&picker != pickerController_.get()) return done;
  hasPendingOperation_ = false;
  selectedPhotos = photos;
  selectedAssets = assets;
  isSelectOriginalPhoto = original;
  // Kept apart from mOptions so the save path and callback id stay available to the later steps;
  // closeAfterPick drops it.
  resultOptions_ = mOptions;
  if (photos.empty()) {
    toCallback(pickCallbackId(), QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, kCodeNoPhotos).toJSONString());
    closeAfterPick();
    return done;
  }
  // Having a value here marks a run as open: postNotification ignores reports once it is gone.
  // "files" starts as an empty array, so a run in which each item fails can still be tested with
  // empty().
  tempResultMap = nlohmann::json{{"multiple", mOptions ? mOptions->multiple : false}, {"files", nlohmann::json::array()}};
  processItem(0);
  return done;
}

void ZPGallery::processItem(size_t index) {
  if (index >= selectedAssets.size()) return;
  auto asset = selectedAssets[index];
  auto manager = VNQMImageManager::manager();
  // A null asset gets type 0 and takes the photo branch; types 3 and 4 are exported as video.
  const uint64_t type = asset ? manager->getAssetType(asset) : 0;
  if (type == 3 || type == 4) return processVideo(index);
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  auto options = resultOptions_;
  const bool original = isSelectOriginalPhoto;
  // Cropping counts only when both sides are nonzero: 300 by 0 is treated as no crop, so the photo
  // is shrunk like the others.
  const bool crop = options && options->crop.has_value() && options->cropWidth != 0 && options->cropHeight != 0;
  manager->requestImageDataForAsset(
      asset,
      [weak, index, asset, original, crop](std::optional<std::vector<uint8_t>> data, std::string, int64_t,
                                           const PHImageResultInfo& info) {
        // A degraded result is a preliminary image, with the full one still to come. Reporting it
        // would write the wrong picture and move the chain on twice for one index.
        if (info.degraded) return;
        auto self = weak.lock();
        if (!self) return;
        // Each photo outcome ends in this report, failures included, because the report is what
        // starts the next item. A missing path becomes state false with an empty file name.
        auto report = [weak, index](std::optional<std::string> path) {
          ItemReport r{index, path.has_value(), "photo", path.value_or("")};
          // Reports are the main thread's, as is the answer being assembled.
          QLRCore::runInMainThread([weak, r] {
            if (auto self = weak.lock()) self->postNotification(r);
          });
        };
        if (!data || data->empty()) return report(std::nullopt);
        // An original skips the shrinking and is written right on the thread that delivered the
        // data; saveImageAsset still converts it if the asset is HEIF.
        if (original) return report(self->saveImageAsset(*data, asset, true));
        QLRCore::runInBackgroudConcurrent([weak, data = std::move(*data), asset, crop, report]() mutable {
          auto self = weak.lock();
          if (!self) return;
          // GIFs keep their frames and crops their exact pixels; the rest is shrunk to JPEG 0.5.
          if (!crop && yr_imageFormatForImageData(data) != YRImageFormatGIF) data = dataWithOriginalData(data, 0.5);
          report(data.empty() ? std::nullopt : self->saveImageAsset(data, asset, false));
        });
      },
      nullptr);
}

// One link of the chain, also used again by Retry. The manager is shared, so the
// original-or-compressed choice is set anew before each export.
void ZPGallery::processVideo(size_t index) {
  auto manager = VNQMImageManager::manager();
  manager->setIsSelectOriginalPhoto(isSelectOriginalPhoto);
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  manager->getVideoOutputPathWithAsset(
      selectedAssets[index],
      [weak, index](std::string path) {
        QLRCore::runInMainThread([weak, index, path] {
          if (auto self = weak.lock()) self->postNotification({index, !path.empty(), "video", path});
        });
      },
      [weak, index](std::string, std::optional<NSError>) {
        // Nothing is reported while the alert is up, so the chain waits for the user: Cancel
        // reports this item as failed and lets the next one start, Retry exports the same index
        // again.
        DispatchQueue::main()->async([weak, index] {
          auto self = weak.lock();
          if (!self) return;
          auto alert = UIAlertController::alertControllerWithTitle(
              vnqm_localizedStringForKey("download failed"),
              vnqm_localizedStringForKey("File download failed, try to download again?"),
              UIAlertControllerStyle::Alert);
          alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Cancel"),
                                                          UIAlertActionStyle::Cancel, [weak, index](UIAlertAction&) {
                                                            if (auto self = weak.lock()) self->postNotification({index, false, "video", ""});
                                                          }));
          alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Retry"),
                                                          UIAlertActionStyle::Default, [weak, index](UIAlertAction&) {
                                                            if (auto self = weak.lock()) self->processVideo(index);
                                                          }));
          // The picker is still on screen at this point, so the alert has to be presented from it;
          // the root controller serves only when there is no picker.
          auto shown = self->pickerController_ ? std::static_pointer_cast<UIViewController>(self->pickerController_)
                                               : self->rootViewController();
          if (shown) shown->presentViewController(alert, true);
        });
      });
}

// The joint of the chain, run on the main thread. A failed item adds no file but does not stop the
// run: with three items of which the second fails, indexes 0 and 1 each start the next, and index
// 2 (2 + 1 is not below 3) sends an answer with two files.
void ZPGallery::postNotification(const ItemReport& report) {
  auto self = selfAs<ZPGallery>();
  if (!tempResultMap) return;
  if (report.state) (*tempResultMap)["files"].push_back(fileURLOf(report.fileObj));
  if (report.index + 1 < selectedAssets.size()) return processItem(report.index + 1);
  const std::string callbackId = resultOptions_ && resultOptions_->callbackId ? *resultOptions_->callbackId : std::string();
  const nlohmann::json answer = std::move(*tempResultMap);
  // Cleared before answering, so a repeated report for the last item finds no open run and the
  // page is not answered twice.
  tempResultMap.reset();
  hasPendingOperation_ = false;
  // One written file is enough for success, and the page is not told which items are missing; the
  // error goes out only when the list is empty.
  if (!answer["files"].empty()) toSucessCallback(callbackId, answer);
  else toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, kCodeNothingWritten).toJSONString());
  closeAfterPick();
}

// The picker comes down and the plugin is idle again.
void ZPGallery::closeAfterPick() {
  auto self = selfAs<ZPGallery>();
  hasPendingOperation_ = false;
  // The local copy keeps the picker alive through the dismissal. The dismissal comes before
  // closePickerController, which lets go of the picker and the options.
  if (auto picker = pickerController_) {
    picker->hideProgressHUD();
    if (auto nav = picker->navigationController()) nav->dismissViewControllerAnimated(true);
    else picker->dismissViewControllerAnimated(true);
  }
  closePickerController();
  resultOptions_.reset();
}

// Called off the main thread for compressed photos, so it works from its arguments and
// resultOptions_, and locks the one map it changes. An empty result means that no file was
// written, which the caller reports as a failed item.
std::optional<std::string> ZPGallery::saveImageAsset(const std::vector<uint8_t>& data, const std::shared_ptr<PHAsset>& asset,
                                                     bool original) {
  auto app = appContext();
  if (!app || !asset || data.empty()) return std::nullopt;
  std::string name = photoFileName(asset->creationDate(), original, asset->valueForKey("filename").value_or(""));
  std::vector<uint8_t> bytes = data;
  // The test looks at the asset's type and not at the bytes, so originals are converted too.
  if (isHEIF(*asset)) {
    // The decoded picture upright, as its JPEG representation encodes it, with no bitmap between.
    auto source = CGImageSourceCreateWithData(data);
    bytes = source && source->count() > 0 ? source->uprightJPEGDataAtIndex(0, 0.9) : std::vector<uint8_t>{};
    if (bytes.empty()) return std::nullopt;
    // The extension has to follow the new encoding: "1700000001-origin-IMG_1.HEIC" becomes
    // "1700000001-origin-IMG_1.jpg".
    name = std::filesystem::path(name).replace_extension(".jpg").string();
  }
  auto options = resultOptions_;
  const std::string path =
      JLPathUtil::absolutePath(options ? options->savePath.value_or("") : std::string(), name, "photo_", "png", true, *app);
  // The page names the folder: outside the app's writable roots nothing is written.
  if (path.empty() || !JLPathUtil::allowsWritePath(path, *app)) return std::nullopt;
  // With an error code the call does not throw; if the folder could not be made, the write below
  // fails and reports it.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!writeFileAtomically(path, bytes.data(), bytes.size())) return std::nullopt;
  const std::string appID = app->appInfo().appID;
  // The key starts at the app ID, leaving out the part of the path before it: with ID "app42",
  // "/data/app42/doc/a.jpg" is stored under "app42/doc/a.jpg". An empty ID is ruled out first
  // because find would match it at position 0.
  if (const size_t at = appID.empty() ? std::string::npos : path.find(appID); at != std::string::npos) {
    std::lock_guard lock(selectImagesLock_);
    if (defalutSelectImages) (*defalutSelectImages)[path.substr(at)] = asset;
  }
  return path;
}

// The single video bypasses the chain: tempResultMap and postNotification play no part, and the
// two export callbacks answer the page and close the picker themselves.
std::optional<Done> ZPGallery::imagePickerController(VNQMImagePickerController& picker, const std::shared_ptr<UIImage>& cover,
                                                     const std::shared_ptr<PHAsset>& asset, bool original) {
  auto self = selfAs<ZPGallery>();
  if (&picker != pickerController_.get() || !asset) return done;
  selectedPhotos = {cover};
  selectedAssets = {asset};
  resultOptions_ = mOptions;
  hasPendingOperation_ = false;
  auto manager = VNQMImageManager::manager();
  manager->setIsSelectOriginalPhoto(original);
  // Copied now, so the answer at the end of the export does not depend on the options still being
  // there.
  const std::string callbackId = pickCallbackId();
  const bool multiple = mOptions ? mOptions->multiple : false;
  std::weak_ptr<ZPGallery> weak = self;
  auto failed = [weak, callbackId](const std::string& message, const std::string& error) {
    QLRCore::runInMainThread([weak, callbackId, message, error] {
      auto self = weak.lock();
      if (!self) return;
      std::string text = VNLocalizable::devLocalizedStringForKey("Video export failed: %@,error:%@");
      // Each pass fills the first "%@" still left, so the message goes in before the error. This
      // detailed text goes only to the log; the page gets the general text for the code.
      for (const auto& part : {message, error})
        if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, part);
      SystemLog::write(text);
      self->toErrorCallback(callbackId, kCodeVideoExport, self->errorMsgWithCode(kCodeVideoExport));
      self->closeAfterPick();
    });
  };
  manager->getVideoOutputPathWithAsset(
      asset, "AVAssetExportPreset640x480",
      [weak, callbackId, multiple, failed](std::string path) {
        // An export that ends without a path counts as a failure, so the page still gets an answer
        // and the picker still closes.
        if (path.empty()) return failed("", "no path");
        QLRCore::runInMainThread([weak, callbackId, multiple, path] {
          auto self = weak.lock();
          if (!self) return;
          self->toSucessCallback(callbackId, nlohmann::json{{"multiple", multiple}, {"files", {path}}});
          self->closeAfterPick();
        });
      },
      [failed](std::string message, std::optional<NSError> error) {
        failed(message, error ? error->localizedDescription() : std::string());
      });
  return done;
}
