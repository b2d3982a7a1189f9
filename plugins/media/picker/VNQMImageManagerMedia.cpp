// The image manager's images, image data, saving and video export (the library's pictures
// and movies, as the picker screens and the gallery ask for them).
#include "plugins/media/picker/VNQMImageManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/media/VNVideoInfoModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImageScaling.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHAssetChangeRequest.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/NSStringQmExtension.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace fs = std::filesystem;

namespace {
// JPEG quality on the 0 to 1 scale, used when savePhotoWithImage encodes a picture for the
// library.
constexpr double kSaveJPEGQuality = 0.9;

// Progress reports move to the main queue before the caller hears them.
PHAssetImageProgressHandler onMainQueue(VNQMImageManager::ProgressHandler handler) {
  // An empty handler stays empty instead of being wrapped, so the block below can call it
  // unchecked.
  if (!handler) return nullptr;
  return [handler](double progress, const std::optional<NSError>& error, bool*, const PHImageResultInfo& info) {
    // The error and info arrive as references that may end with the library's call, so the queued
    // block takes copies.
    DispatchQueue::main()->async([handler, progress, error, info] {
      bool ignored = false;  // the stop flag belongs to the library's thread
      handler(progress, error, &ignored, info);
    });
  };
}

std::string pathOfURL(const std::string& url) { return url.rfind("file://", 0) == 0 ? url.substr(7) : url; }

// Puts the error's description in place of the first %@ of the localized text. A translation
// without %@ is logged as it stands.
void logSaveError(const char* key, const NSError& error) {
  std::string text = VNLocalizable::devLocalizedStringForKey(key);
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, error.localizedDescription());
  SystemLog::write(text);
}
}  // namespace

// ---- images ----

CGSize VNQMImageManager::imageTargetSize(const PHAsset& asset, double width) const {
  // Small requests, below both limits, share the one thumbnail size. The default width is the
  // smaller of the two limits, so it is never below both and always takes the computed size.
  if (width < referenceWidth() && width < photoPreviewMaxWidth_) return thumbnailSize();
  // The height is raised to at least 1 so that an asset with no recorded height does not divide by
  // zero.
  const double aspect = double(asset.pixelWidth()) / double(std::max<int64_t>(1, asset.pixelHeight()));
  // At pixel scale 2 and width 400 the base is 1200 pixels, so a 4000x3000 picture asks for
  // 1200x900.
  double tw = pixelScale() * width * 1.5;
  // Wide panoramas are widened by their aspect, or their height would be too small to look sharp:
  // 4000x1000 at a base of 1200 asks for 4800x1200. Very tall pictures are halved, as their height
  // is already several times the width: 1000x6000 asks for 600x3600.
  if (aspect > 1.8) tw *= aspect;
  if (aspect < 0.2) tw *= 0.5;
  return CGSizeMake(tw, tw / aspect);
}

PHImageRequestID VNQMImageManager::getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion completion) {
  return getPhotoWithAsset(asset, std::min(referenceWidth(), photoPreviewMaxWidth_), std::move(completion), nullptr, true);
}

PHImageRequestID VNQMImageManager::getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth,
                                                     ImageCompletion completion) {
  return getPhotoWithAsset(asset, photoWidth, std::move(completion), nullptr, true);
}

PHImageRequestID VNQMImageManager::getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion completion,
                                                     ProgressHandler progressHandler, bool networkAccessAllowed) {
  return getPhotoWithAsset(asset, std::min(referenceWidth(), photoPreviewMaxWidth_), std::move(completion),
                           std::move(progressHandler), networkAccessAllowed);
}

// The other overloads end here. The library is first asked without network access; if it reports
// the picture as in the cloud and hands over none, the full data is downloaded and scaled to the
// same target. The completion can run more than once, with a degraded picture before the final
// one, and does not run when neither request yields a picture.
PHImageRequestID VNQMImageManager::getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth,
                                                     ImageCompletion completion, ProgressHandler progressHandler,
                                                     bool networkAccessAllowed) {
  // A null asset gets the invalid id and no callback.
  if (!asset) return PHInvalidImageRequestID;
  const CGSize target = imageTargetSize(*asset, photoWidth);
  PHImageRequestOptions options;
  options.resizeMode = PHImageRequestOptionsResizeMode::Fast;
  auto lastImage = std::make_shared<std::shared_ptr<UIImage>>();  // shared by this request's deliveries
  // The callbacks outlive this call, so they hold the shared manager instead of a bare this.
  auto self = manager();
  return PHImageManager::defaultManager().requestImageForAsset(
      asset, target, PHImageContentMode::AspectFill, options,
      [self, asset, target, lastImage, completion, progressHandler, networkAccessAllowed](std::shared_ptr<UIImage> image,
                                                                                          const PHImageResultInfo& info) {
        // Kept as a fallback: a later delivery may come without a picture, and the download may
        // bring data that cannot be decoded.
        if (image) *lastImage = image;
        if (!info.cancelled && !info.error && image && completion) completion(self->fixOrientation(image), info, info.degraded);
        // Goes on to the download only when the library gave no picture, the asset is in the cloud
        // and the caller allows the network.
        if (!info.inCloud || image || !networkAccessAllowed) return;
        PHImageRequestOptions download;
        download.networkAccessAllowed = true;
        download.resizeMode = PHImageRequestOptionsResizeMode::Fast;
        // Only the download reports progress; the first request has no progress handler.
        download.progressHandler = onMainQueue(progressHandler);
        PHImageManager::defaultManager().requestImageDataForAsset(
            asset, download,
            [self, target, lastImage, completion](std::optional<std::vector<uint8_t>> data, std::string, int64_t,
                                                  const PHImageResultInfo& answer) {
              // Without data there is nothing new to show, so the completion is not called again.
              if (!data) return;
              // The data is the full picture, so it is brought down to the size first asked for. A
              // result that cannot be decoded or scaled is null, and the last picture delivered
              // stands in for it.
              auto result = scaleImage(UIImage::imageWithData(*data, 0.1), target);
              if (!result) result = *lastImage;
              if (result && completion) completion(self->fixOrientation(result), answer, false);
            });
      });
}

// Progress is moved to the main queue but the completion is handed over as it is, so it runs
// wherever the library calls it. A caller that touches the screen must hop by itself, as
// getImageForEditingWithModel does.
PHImageRequestID VNQMImageManager::requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset, DataCompletion completion,
                                                            ProgressHandler progressHandler) {
  PHImageRequestOptions options;
  options.progressHandler = onMainQueue(std::move(progressHandler));
  options.networkAccessAllowed = true;
  options.resizeMode = PHImageRequestOptionsResizeMode::Fast;
  return PHImageManager::defaultManager().requestImageDataForAsset(asset, options, std::move(completion));
}

void VNQMImageManager::getImageForEditingWithModel(const std::shared_ptr<VNQMAssetModel>& model,
                                                   std::function<void(std::shared_ptr<UIImage>)> completion) {
  if (!model) return;
  // An earlier edit wins over the library's picture and is answered at once, within this call; the
  // other route answers later on the main queue. Callers must cope with both orders.
  if (model->editedImage) return completion(model->editedImage);
  requestImageDataForAsset(model->asset, [completion](std::optional<std::vector<uint8_t>> data, std::string, int64_t,
                                                      const PHImageResultInfo&) {
    // Missing or undecodable data ends here without an answer.
    auto image = data ? UIImage::imageWithData(*data) : nullptr;
    if (!image) return;
    DispatchQueue::main()->async([completion, image] { completion(image); });
  }, nullptr);
}

void VNQMImageManager::getPostImageWithAlbumModel(const VNQMAlbumModel& album,
                                                  std::function<void(std::shared_ptr<UIImage>)> completion) {
  const auto& result = album.result();
  if (!result) return;
  // The cover is the latest asset in the album's order: the last one when sorted ascending, the
  // first one otherwise.
  auto asset = sortAscendingByModificationDate_ ? result->lastObject() : result->firstObject();
  // A width of 80 normally falls below both limits in imageTargetSize and so gets the thumbnail
  // size. A null asset ends in getPhotoWithAsset without a callback.
  getPhotoWithAsset(asset, 80, [completion](std::shared_ptr<UIImage> image, const PHImageResultInfo&, bool) {
    if (completion) completion(std::move(image));
  });
}

// Asks for the largest size the library has, with the network allowed from the start, so no second
// download step is needed. Degraded deliveries are passed on too, with the flag set; cancelled,
// failed or empty ones are dropped.
void VNQMImageManager::getOriginalPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion newCompletion) {
  PHImageRequestOptions options;
  options.networkAccessAllowed = true;
  options.resizeMode = PHImageRequestOptionsResizeMode::Fast;
  auto self = manager();
  PHImageManager::defaultManager().requestImageForAsset(
      asset, PHImageManagerMaximumSize, PHImageContentMode::AspectFit, options,
      [self, newCompletion](std::shared_ptr<UIImage> image, const PHImageResultInfo& info) {
        if (!info.cancelled && !info.error && image && newCompletion)
          newCompletion(self->fixOrientation(image), info, info.degraded);
      });
}

void VNQMImageManager::getOriginalPhotoWithAsset(const std::shared_ptr<PHAsset>& asset,
                                                 std::function<void(std::shared_ptr<UIImage>, const PHImageResultInfo&)> completion) {
  // Wrapping the lambda as ImageCompletion names the overload meant. The degraded flag is dropped
  // on the way, so a caller that must tell a preview from the final picture has to read
  // info.degraded.
  getOriginalPhotoWithAsset(asset, ImageCompletion([completion](std::shared_ptr<UIImage> image, const PHImageResultInfo& info, bool) {
                              if (completion) completion(std::move(image), info);
                            }));
}

// Hands over the encoded bytes, not a decoded picture, so an animation keeps its frames. A null
// asset, an error, a cancellation or missing data gives no callback.
void VNQMImageManager::getOriginalPhotoDataWithAsset(const std::shared_ptr<PHAsset>& asset, GifDataCompletion completion) {
  if (!asset) return;
  PHImageRequestOptions options;
  options.networkAccessAllowed = true;
  // For names ending in GIF the original version is requested, since a rendered, edited version
  // may be a still picture.
  if (qm_hasSuffix(asset->valueForKey("filename").value_or(""), "GIF")) options.version = PHImageRequestOptionsVersion::Original;
  options.deliveryMode = PHImageRequestOptionsDeliveryMode::HighQualityFormat;
  PHImageManager::defaultManager().requestImageDataForAsset(
      asset, options,
      [completion](std::optional<std::vector<uint8_t>> data, std::string, int64_t, const PHImageResultInfo& info) {
        if (!info.cancelled && !info.error && data && completion) completion(std::move(*data), info, false);
      });
}

std::shared_ptr<UIImage> VNQMImageManager::fixOrientation(std::shared_ptr<UIImage> image) const {
  // An upright picture is returned as it is, with its own scale and all its pixels; only the
  // others are redrawn below.
  if (!image || !shouldFixOrientation_ || image->imageOrientation() == UIImageOrientation::Up) return image;
  // The upright pixels, redrawn at the picture's size in points, as a context of that size does.
  auto upright = image->uprightCGImage();
  if (!upright) return image;
  // The size is in points, so a turned picture of 1200x900 pixels at scale 3 comes out as 400x300
  // pixels at scale 1.
  const CGSize points = image->size();
  std::shared_ptr<const CGImage> drawn = upright;
  const int w = int(std::lround(points.width)), h = int(std::lround(points.height));
  if (w != upright->width() || h != upright->height()) drawn = CGImageCreateScaled(*upright, w, h);
  // If the redraw fails the caller still gets the picture, with its orientation unchanged.
  return drawn ? UIImage::imageWithCGImage(drawn, 1, UIImageOrientation::Up) : image;
}

// Only ever shrinks, and only the width decides: a picture no wider than the target comes back
// untouched, whatever its height. Otherwise the result takes both sides of the target, so the
// target must already have the picture's aspect, as imageTargetSize provides. Null means that
// there was no picture or that scaling failed.
std::shared_ptr<UIImage> VNQMImageManager::scaleImage(std::shared_ptr<UIImage> image, CGSize size) {
  if (!image || !(size.width < image->size().width)) return image;
  auto upright = image->uprightCGImage();
  // Rounding a very small side could give 0, which is no valid bitmap size, so each side is at
  // least 1.
  const int w = std::max(1, int(std::lround(size.width))), h = std::max(1, int(std::lround(size.height)));
  auto scaled = upright ? CGImageCreateScaled(*upright, w, h) : nullptr;
  return scaled ? UIImage::imageWithCGImage(scaled, 1, UIImageOrientation::Up) : nullptr;
}

int64_t VNQMImageManager::orientationFromImage(const UIImage& image) { return int64_t(image.imageOrientation()); }

// Reads the clockwise turn from the first video track's transform. A matrix of a=0, b=1, c=-1, d=0
// sends the point (1, 0) to (0, 1), a quarter turn to the right with y pointing down, hence 90.
// The comparison is exact, so mirrored or oddly angled transforms count as 0, as does an asset
// without video.
int64_t VNQMImageManager::degressFromVideoFileWithAsset(const AVURLAsset& asset) {
  auto tracks = asset.tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) return 0;
  const auto& t = tracks.front().preferredTransform;
  if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) return 90;
  if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return 270;
  if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return 180;
  return 0;
}

// ---- saving ----

void VNQMImageManager::saveResource(PHAssetResourceType type, std::vector<uint8_t> data, const std::string& file,
                                    const char* errorKey, SaveIdentifiedCompletion completion) {
  // The asset the request made, by its placeholder: not whichever asset is newest.
  auto created = std::make_shared<std::string>();
  // Two steps share the created string: the change block writes the new asset's identifier into
  // it, and the completion reads it once the library has finished. The error key is kept as a
  // pointer across both, so callers must pass a string that lives on, such as a literal.
  PHPhotoLibrary::sharedPhotoLibrary().performChanges(
      [type, data = std::move(data), file, created] {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        if (!request) return;
        if (auto placeholder = request->placeholderForCreatedAsset()) *created = placeholder->localIdentifier();
        PHAssetResourceCreationOptions options;
        // With a file path the library takes over the file instead of copying it, so the caller
        // should not count on the source being there after a successful save.
        options.setShouldMoveFile(true);
        // An empty path means the resource comes from the bytes in memory. When a path is given,
        // the bytes are ignored.
        if (file.empty()) request->addResourceWithType(type, data, options);
        else request->addResourceWithType(type, file, options);
        request->setCreationDate(Clock::timeIntervalSince1970());
      },
      [errorKey, completion, created](bool success, std::optional<NSError> error) {
        // Callers hear both outcomes on the main queue, after the library has finished.
        DispatchQueue::main()->async([success, error, errorKey, completion, created] {
          if (success) {
            if (completion) completion(std::nullopt, *created);
            return;
          }
          // A failure without an error still reaches the caller, which may be waiting on it.
          const NSError failure = error.value_or(NSError::make("PHPhotosErrorDomain", -1));
          logSaveError(errorKey, failure);
          if (completion) completion(failure, std::string());
        });
      });
}

void VNQMImageManager::savePhotoWithImage(const std::shared_ptr<UIImage>& image, SaveCompletion completion) {
  // The two-argument lambda selects the identified overload below, whose identifier is dropped
  // here.
  savePhotoWithImage(image, [completion](std::optional<NSError> error, std::string) {
    if (completion) completion(std::move(error));
  });
}

void VNQMImageManager::savePhotoWithImage(const std::shared_ptr<UIImage>& image, SaveIdentifiedCompletion completion) {
  // The upright pixels are encoded, so the saved JPEG looks right without an orientation tag. A
  // missing picture becomes empty data, which still goes through saveResource so that the caller
  // gets an answer.
  auto pixels = image ? image->uprightCGImage() : nullptr;
  saveResource(PHAssetResourceType::Photo, pixels ? pixels->jpegData(kSaveJPEGQuality) : std::vector<uint8_t>{}, {},
               "Error saving photo: %@", std::move(completion));
}

void VNQMImageManager::saveVideoWithUrl(const std::string& url, SaveCompletion completion) {
  // saveResource hands over a file path, so the scheme is taken off the URL first.
  saveResource(PHAssetResourceType::Video, {}, pathOfURL(url), "Error saving video: %@",
               [completion](std::optional<NSError> error, std::string) {
                 if (completion) completion(std::move(error));
               });
}

// ---- video ----

void VNQMImageManager::getVideoWithAsset(const std::shared_ptr<PHAsset>& asset, PlayerItemCompletion completion) {
  getVideoWithAsset(asset, nullptr, std::move(completion));
}

void VNQMImageManager::getVideoWithAsset(const std::shared_ptr<PHAsset>& asset, ProgressHandler progressHandler,
                                         PlayerItemCompletion completion) {
  PHVideoRequestOptions options;
  options.networkAccessAllowed = true;
  // Progress comes on the main queue; the player item completion is passed on directly and runs
  // wherever the library calls it.
  options.progressHandler = onMainQueue(std::move(progressHandler));
  PHImageManager::defaultManager().requestPlayerItemForVideo(asset, options, std::move(completion));
}

void VNQMImageManager::getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, ExportSuccess success,
                                                   ExportFailure failure) {
  getVideoOutputPathWithAsset(asset, "AVAssetExportPreset960x540", std::move(success), std::move(failure));
}

void VNQMImageManager::getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, ExportSuccess success) {
  getVideoOutputPathWithAsset(asset, "AVAssetExportPreset960x540", std::move(success), nullptr);
}

// Gets the asset's media from the library and brings it to a file that exportAssetVideo can work
// on. Whether that file is then copied or compressed depends on the gallery option's
// videoCompress. A null asset returns without calling either callback.
void VNQMImageManager::getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, const std::string&,
                                                   ExportSuccess success, ExportFailure failure) {
  if (!asset) return;
  PHVideoRequestOptions options;
  options.version = PHImageRequestOptionsVersion::Current;
  options.deliveryMode = PHVideoRequestOptionsDeliveryMode::HighQualityFormat;
  // A video kept in the cloud is downloaded first, so the answer may take long.
  options.networkAccessAllowed = true;
  options.progressHandler = [](double, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {};
  auto self = manager();
  PHImageManager::defaultManager().requestAVAssetForVideo(
      asset, options, [self, asset, success, failure](std::shared_ptr<AVAsset> media, const PHImageResultInfo&) {
        // Each export carries its own asset's name, so exports running at once keep theirs.
        const std::string name = asset->valueForKey("filename").value_or("");
        // The shared name is still set for vnExportAssetVideo and startExportVideoWithVideoSource,
        // which read it later; the latest export to get here wins. This export itself goes on with
        // its local copy.
        self->setFilename(name);
        auto unknownFormat = [failure] {
          if (failure)
            failure(VNLocalizable::devLocalizedStringForKey("Video export failed"),
                    NSError{"gallery", -100, {{"reason", "unknown format"}}});
        };
        // Ordinary videos arrive as a file and go straight to the export. Slow-motion ones arrive
        // as a composition, which has no file of its own and must be rendered to one first.
        // Anything else, including null media, is an unknown format.
        if (auto file = std::dynamic_pointer_cast<AVURLAsset>(media)) return self->exportAssetVideo(file, name, success, failure);
        auto composition = std::dynamic_pointer_cast<AVMutableComposition>(media);
        if (!composition) return unknownFormat();
        self->convertAVCompositionToAvasset(composition, [self, name, success, failure, unknownFormat](std::shared_ptr<AVURLAsset> file) {
          if (!file) return unknownFormat();
          self->exportAssetVideo(file, name, success, failure);
        });
      });
}

// Renders the composition into a temporary MP4 and answers an asset on that file, or null if no
// session could be made or the export did not complete. Every answer goes through the main queue,
// so the completion never runs inside this call.
void VNQMImageManager::convertAVCompositionToAvasset(const std::shared_ptr<AVMutableComposition>& composition,
                                                     std::function<void(std::shared_ptr<AVURLAsset>)> completion) {
  auto answer = [completion](std::shared_ptr<AVURLAsset> asset) {
    DispatchQueue::main()->async([completion, asset] {
      if (completion) completion(asset);
    });
  };
  auto exporter = AVAssetExportSession::exportSessionWithAsset(composition, AVAssetExportPresetHighestQuality);
  if (!exporter) return answer(nullptr);
  static std::mt19937 random{std::random_device{}()};
  // A random number starts the name, as in "12345video.mp4", so that conversions running side by
  // side write to different files.
  const std::string url = "file://" + NSTemporaryDirectory() + std::to_string(uint32_t(random())) + "video.mp4";
  exporter->setOutputURL(url);
  exporter->setOutputFileType(AVFileTypeMPEG4);
  exporter->setShouldOptimizeForNetworkUse(true);
  // The handler holds the exporter, which keeps the session alive until it ends and lets its
  // status be read.
  exporter->exportAsynchronouslyWithCompletionHandler([exporter, url, answer] {
    answer(exporter->status() == AVAssetExportSessionStatus::Completed ? AVURLAsset::URLAssetWithURL(url) : nullptr);
  });
}

void VNQMImageManager::vnExportAssetVideo(const std::shared_ptr<AVURLAsset>& asset, ExportSuccess success,
                                          ExportFailure failure) {
  // Uses the name last set on the manager, so it suits one export at a time;
  // getVideoOutputPathWithAsset passes its own name instead.
  exportAssetVideo(asset, filename_, std::move(success), std::move(failure));
}

std::string VNQMImageManager::exportFileName(const std::string& libraryName, bool compress) {
  return exportFileNameEndingWith(libraryName, compress ? "_compressMedium.mp4" : "_origin.mp4");
}

std::string VNQMImageManager::exportFileNameEndingWith(const std::string& libraryName, const std::string& ending) {
  // Cuts at the first dot, not the last: "IMG_0001.MOV" becomes "IMG_0001_origin.mp4" and
  // "a.b.mov" becomes "a_origin.mp4".
  const auto dot = libraryName.find('.');
  if (!libraryName.empty() && dot != std::string::npos) return libraryName.substr(0, dot) + ending;
  static std::mt19937 random{std::random_device{}()};
  // A name that is empty or has no dot is replaced by the current milliseconds and a number from 0
  // to 99: 5000 and 7 give "50007_origin.mp4".
  return std::to_string(Clock::millisecondsSince1970()) + std::to_string(random() % 100) + ending;
}

// Resolves the file name against the option's save path for the first running app. An empty result
// means do not write: there is no engine or app, the path did not resolve, or it lies outside the
// writable roots. Callers must check for it before touching the disk.
std::string VNQMImageManager::exportOutputPath(const std::string& name) const {
  const auto option = this->option();
  auto app = QLRCore::Instance() ? QLRCore::Instance()->appManager().getFirstApp() : nullptr;
  if (!app) return {};
  // The save path is the page's: nothing is written outside the app's writable roots.
  const std::string path = JLPathUtil::absolutePath(option ? option->savePath.value_or("") : std::string(), std::string(),
                                                    name, std::string(), std::string(), *app);
  return !path.empty() && JLPathUtil::allowsWritePath(path, *app) ? path : std::string();
}

void VNQMImageManager::exportAssetVideo(const std::shared_ptr<AVURLAsset>& asset, const std::string& libraryName,
                                        ExportSuccess success, ExportFailure failure) {
  const auto option = this->option();
  // Without an option the video is copied.
  const bool compress = option && option->videoCompress;
  const std::string failed = VNLocalizable::devLocalizedStringForKey("Video export failed");
  const std::string path = exportOutputPath(exportFileName(libraryName, compress));
  // Checked before either route, so a refused path creates no folder and no file.
  if (!asset || path.empty()) {
    if (failure) failure(failed, std::nullopt);
    return;
  }
  if (compress) {
    VNVideoInfoModel::compressVideoWithVideoUrl(asset->path(), path, [success, failure](const nlohmann::json& result) {
      // Only the presence of tempFilePath marks success; a value that is not a string is answered
      // as an empty path.
      if (result.is_object() && result.contains("tempFilePath")) {
        const auto& value = result["tempFilePath"];
        if (success) success(value.is_string() ? value.get<std::string>() : std::string());
      } else if (failure) {
        failure("Video compressd failed", std::nullopt);
      }
    });
    return;
  }
  std::error_code ec;
  // An error here is not looked at by itself: copy_file sets ec anew, and fails in turn if the
  // folder is missing.
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Without copy options an existing file is not overwritten; it counts as an error and goes to
  // the failure callback.
  const bool copied = fs::copy_file(asset->path(), path, ec) && !ec;
  if (copied && success) return success("file://" + path);
  if (!copied && failure) failure(failed, ec ? std::optional(NSError::make("NSCocoaErrorDomain", ec.value(), ec.message())) : std::nullopt);
}

// Exports through a session with a caller-chosen preset, at half size if the option asks for
// compression. The work runs on a global queue and the callbacks are not moved to the main queue,
// so callers that touch the screen must do that themselves.
void VNQMImageManager::startExportVideoWithVideoSource(const std::shared_ptr<AVURLAsset>& source, const std::string& presetName,
                                                       ExportSuccess success, ExportFailure failure) {
  auto self = manager();
  DispatchQueue::global()->async([self, source, presetName, success, failure] {
    auto fail = [failure](const char* key, std::optional<NSError> error) {
      if (failure) failure(VNLocalizable::devLocalizedStringForKey(key), std::move(error));
    };
    auto exporter = AVAssetExportSession::exportSessionWithAsset(source, presetName);
    const auto types = exporter ? exporter->supportedFileTypes() : std::vector<std::string>{};
    // No session and no supported file type are reported the same way.
    if (types.empty()) return fail("This video type does not currently support export", std::nullopt);
    const auto option = self->option();
    // The name comes from the manager when this block runs, not when the method was called.
    const std::string path = self->exportOutputPath(exportFileNameEndingWith(self->filename(), "_compressed.mp4"));
    if (path.empty()) return fail("Video export failed", std::nullopt);
    // MP4 is preferred; otherwise the session's first supported type is used, since a type it does
    // not support would be refused.
    exporter->setOutputFileType(std::find(types.begin(), types.end(), AVFileTypeMPEG4) != types.end() ? AVFileTypeMPEG4
                                                                                                     : types.front());
    exporter->setOutputURL("file://" + path);
    exporter->setShouldOptimizeForNetworkUse(true);
    const auto tracks = source->tracksWithMediaType(AVMediaTypeVideo);
    if (option && option->videoCompress && !tracks.empty()) {
      // Half the size, the whole picture drawn at half scale.
      auto composition = AVMutableVideoComposition::videoComposition();
      // A 1920x1080 track renders at 960x540; odd sizes lose the fraction, so 1281 becomes 640.
      composition->setRenderSize(CGSizeMake(int(tracks.front().naturalWidth / 2), int(tracks.front().naturalHeight / 2)));
      auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
      // The instruction has to cover the whole film, because a video composition may leave no
      // stretch of time without one.
      instruction->timeRange = {kCMTimeZero, source->duration()};
      auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(tracks.front());
      // The smaller render size alone would only crop to a corner; scaling the layer by the same
      // half fits the whole picture in.
      layer->setTransform(CGAffineTransformMakeScale(0.5, 0.5), kCMTimeZero);
      instruction->layerInstructions.push_back(layer);
      composition->setInstructions({instruction});
      exporter->setVideoComposition(composition);
    }
    exporter->exportAsynchronouslyWithCompletionHandler([exporter, path, success, fail] {
      // Indexed by the status value, so the order must follow the enumeration, from Unknown at 0
      // to Cancelled at 5.
      static const char* const names[] = {"AVAssetExportSessionStatusUnknown",   "AVAssetExportSessionStatusWaiting",
                                          "AVAssetExportSessionStatusExporting", "AVAssetExportSessionStatusCompleted",
                                          "AVAssetExportSessionStatusFailed",    "AVAssetExportSessionStatusCancelled"};
      const auto status = exporter->status();
      SystemLog::write(names[int64_t(status)]);
      if (status == AVAssetExportSessionStatus::Completed && success) success(path);
      if (status == AVAssetExportSessionStatus::Failed) fail("Video export failed", exporter->error());
      if (status == AVAssetExportSessionStatus::Cancelled) fail("Export task has been cancelled", std::nullopt);
    });
  });
}
