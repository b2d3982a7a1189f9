/*
 * Answers requests for an asset's picture, its file's bytes or its video. A request takes a
 * number, then does its work on a global queue, or on the caller's thread for a synchronous
 * picture or data request. An asset whose full data is in the cloud goes through a chain of timed
 * download steps before the answer is made, and asynchronous answers are posted to the main queue.
 * The number counter and the set of cancelled numbers are the shared state, both under one mutex.
 * Cancelling interrupts nothing: running work looks its number up in the set at certain points.
 */
#include "platform/media/PHImageManager.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/CGImageThumbnail.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/ui/UIImage.h"

namespace {
// Four steps of 0.25 s make a download last one second on the clock. The count is even, so the
// simulated failure at half of it falls on a whole step, the second.
constexpr int kDownloadSteps = 4;
constexpr double kDownloadStepSeconds = 0.25;
constexpr double kDegradedFraction = 0.25;  // a degraded picture is a quarter of the target's size

// The edited file is chosen for Current alone; Unadjusted and Original both get the file as
// imported. Current falls back to that file too when the record has no edit.
std::string pathFor(const PhotoLibraryRecord& record, PHImageRequestOptionsVersion version) {
  const bool edited = version == PHImageRequestOptionsVersion::Current && !record.editedFile.empty();
  return edited ? record.editedFile : record.file;
}

// A slow-motion video comes as a composition of its file's tracks, as the phone hands it.
std::shared_ptr<AVAsset> mediaOf(const PHAsset& asset, const std::string& path) {
  // The tracks are read after the load. A load that returns a true value, or a track that cannot
  // be added or inserted, gives the plain file instead of a half-built composition.
  auto file = AVURLAsset::URLAssetWithURL(path);
  if (!(asset.mediaSubtypes() & PHAssetMediaSubtypeVideoHighFrameRate) || file->loadSynchronously()) return file;
  auto composition = AVMutableComposition::composition();
  for (const auto& track : file->tracks()) {
    if (track.mediaType != AVMediaTypeVideo && track.mediaType != AVMediaTypeAudio) continue;
    auto part = composition->addMutableTrackWithMediaType(track.mediaType, kCMPersistentTrackID_Invalid);
    // Each track is placed at time zero, so picture and sound run side by side and not one after
    // the other.
    if (!part || !part->insertTimeRange(track.timeRange, track, kCMTimeZero)) return file;
    part->setPreferredTransform(track.preferredTransform);
  }
  return composition;
}

NSError noSuchAsset() { return NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "no such asset"); }

// The picture decoded to fill or fit `target` (upright pixels), never enlarged.
std::shared_ptr<UIImage> picture(const std::string& path, const PhotoLibraryRecord& record, CGSize target,
                                 PHImageContentMode mode, double fraction) {
  // The floor of 1 keeps the divisions below defined for a record without dimensions.
  const double pw = double(std::max<int64_t>(1, record.pixelWidth)), ph = double(std::max<int64_t>(1, record.pixelHeight));
  double scale = 1;
  // A size that is not positive, such as PHImageManagerMaximumSize with its -1 sides, leaves the
  // scale at 1.
  if (target.width > 0 && target.height > 0) {
    const double sx = target.width / pw, sy = target.height / ph;
    // For a 400 x 300 picture and a 100 x 100 target, sx is 0.25 and sy is 0.333. Filling takes
    // the larger and gives 134 x 100 after rounding up; fitting takes the smaller and gives 100 x
    // 75. The cap at 1 is what prevents enlarging.
    scale = std::min(1.0, mode == PHImageContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy));
  }
  // Applied after the cap, so a degraded picture is smaller than the final one even when the
  // target exceeds the picture: 400 x 300 at full size becomes 100 x 75.
  scale *= fraction;
  const int w = std::max(1, int(std::ceil(pw * scale))), h = std::max(1, int(std::ceil(ph * scale)));
  // A video's picture is its first frame, upright.
  if (record.mediaType == int64_t(PHAssetMediaType::Video)) {
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(path));
    generator->setAppliesPreferredTrackTransform(true);
    // The limit is given in upright pixels, which matches the frame because the track's transform
    // is applied to it.
    generator->setMaximumSize(CGSizeMake(w, h));
    NSError error;
    auto frame = generator->copyCGImageAtTime(kCMTimeZero, nullptr, &error);
    return frame ? UIImage::imageWithCGImage(frame) : nullptr;
  }
  // The file stores a quarter-turned picture with its sides swapped.
  auto header = CGImageSourceCopyHeaderAtPath(path);
  // EXIF orientations 5 to 8 include a quarter turn. An upright 30 x 40 picture with orientation 6
  // is stored as 40 x 30, so the decoder is asked for the sides swapped.
  const bool turned = header && header->properties.orientation && *header->properties.orientation >= 5;
  auto thumb = CGImageCreateThumbnailAtPath(path, turned ? h : w, turned ? w : h);
  if (!thumb) return nullptr;
  return UIImage::imageWithCGImage(thumb->image, 1, UIImageOrientationFromEXIF(thumb->exifOrientation));
}
}  // namespace

PHImageManager& PHImageManager::defaultManager() {
  // Queued blocks capture a bare `this`, so a manager has to outlive its pending requests; this
  // one lives until the program exits.
  static PHImageManager manager;
  return manager;
}

PHImageRequestID PHImageManager::nextID() {
  std::lock_guard lock(mutex_);
  // Numbering starts at 1, which leaves 0 to PHInvalidImageRequestID.
  if (next_ <= 0) next_ = 1;  // wrapped: request numbers stay positive
  return next_++;
}

bool PHImageManager::isCancelled(PHImageRequestID id) {
  // The mutex is not recursive: do not call this with mutex_ held. The number stays in the set
  // after a look, because one request checks it several times and has to get the same answer.
  std::lock_guard lock(mutex_);
  return cancelled_.count(id) > 0;
}

void PHImageManager::cancelImageRequest(PHImageRequestID id) {
  std::lock_guard lock(mutex_);
  cancelled_.insert(id);
}

// What the steps of one download share. The block waiting for the next step holds it, so it lives
// as long as the chain does, and whichever step ends the chain calls `done` once.
struct PHImageManager::Download {
  std::shared_ptr<PHAsset> asset;
  PHImageRequestID id = PHInvalidImageRequestID;
  PHAssetImageProgressHandler progress;
  std::function<void(std::optional<NSError>)> done;
};

void PHImageManager::download(const std::shared_ptr<PHAsset>& asset, PHImageRequestID id,
                              const PHAssetImageProgressHandler& progress, std::function<void(std::optional<NSError>)> done) {
  downloadStep(std::make_shared<Download>(Download{asset, id, progress, std::move(done)}), 0);
}

void PHImageManager::downloadStep(const std::shared_ptr<Download>& d, int reached) {
  PHImageResultInfo info;
  info.requestID = d->id;
  info.inCloud = true;
  // Checked before the progress handler is called, so a step that finds the request cancelled
  // reports no more progress.
  if (isCancelled(d->id)) return d->done(NSError::make(PHImageErrorDomain, PHImageErrorNetworkFailed, "cancelled"));
  bool stop = false;
  // With downloads set to fail, the chain reports 0.25, then 0.5 together with the error, and ends
  // there. The asset stays cloud-only.
  if (SimulatedPhotoLibrary::current().downloadsFail() && reached == kDownloadSteps / 2) {
    auto error = NSError::make(PHImageErrorDomain, PHImageErrorNetworkFailed, "The download did not finish");
    if (d->progress) d->progress(double(reached) / kDownloadSteps, error, &stop, info);
    return d->done(error);
  }
  // Step 0 runs at once and is not reported; the handler sees 0.25, 0.5, 0.75 and 1.
  if (reached > 0 && d->progress) d->progress(double(reached) / kDownloadSteps, std::nullopt, &stop, info);
  // Read after the handler returns and before the asset is marked, so stopping at the last report
  // still leaves it cloud-only.
  if (stop) return d->done(NSError::make(PHImageErrorDomain, PHImageErrorNetworkFailed, "stopped"));
  if (reached == kDownloadSteps) {
    // The library is updated before `done` runs, since the answer reads the asset's record again.
    SimulatedPhotoLibrary::current().setDownloaded(d->asset->localIdentifier());
    return d->done(std::nullopt);
  }
  DispatchQueue::global()->asyncAfter(kDownloadStepSeconds, [this, d, reached] { downloadStep(d, reached + 1); });
}

PHImageRequestID PHImageManager::requestImageForAsset(const std::shared_ptr<PHAsset>& asset, CGSize targetSize,
                                                      PHImageContentMode contentMode, const PHImageRequestOptions& options,
                                                      ImageHandler handler) {
  const PHImageRequestID id = nextID();
  auto deliver = [this, id, options, handler](std::shared_ptr<UIImage> image, PHImageResultInfo info) {
    if (!handler) return;
    if (options.synchronous) return handler(std::move(image), info);
    // A request cancelled while its answer was on the way ends with the one cancelled answer:
    // a picture made before the cancel never reaches the completion.
    DispatchQueue::main()->async([this, id, handler, image = std::move(image), info]() mutable {
      if (!info.cancelled && isCancelled(id)) {
        // Dropping it keeps the cancelled answer single: the final picture's block, or the early
        // exit in `final`, still sends one.
        if (info.degraded) return;
        image = nullptr;
        // Starting from a blank info also clears an error or cloud mark that the replaced answer
        // carried.
        info = PHImageResultInfo{};
        info.requestID = id;
        info.cancelled = true;
      }
      handler(image, info);
    });
  };
  auto final = [this, id, asset, targetSize, contentMode, options, deliver] {
    PHImageResultInfo info;
    info.requestID = id;
    if (isCancelled(id)) {
      info.cancelled = true;
      return deliver(nullptr, info);
    }
    // Read again here because a download may have passed since the request began, and the edited
    // file may have changed meanwhile.
    const auto record = asset->record();
    auto image = picture(pathFor(record, options.version), record, targetSize, contentMode, 1);
    if (!image) info.error = NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "no picture in " + record.file);
    deliver(image, info);
  };
  auto work = [this, id, asset, targetSize, contentMode, options, deliver, final] {
    PHImageResultInfo info;
    info.requestID = id;
    // Comes first because everything after it dereferences the asset and needs a file path.
    if (!asset || asset->record().file.empty()) {
      info.error = noSuchAsset();
      return deliver(nullptr, info);
    }
    const auto record = asset->record();
    // A synchronous request gets no degraded picture, even with the default delivery mode.
    // HighQualityFormat and FastFormat both lead to the full target size in one answer.
    const bool twoSteps = options.deliveryMode == PHImageRequestOptionsDeliveryMode::Opportunistic && !options.synchronous;
    if (twoSteps && !isCancelled(id)) {
      info.degraded = true;
      deliver(picture(pathFor(record, options.version), record, targetSize, contentMode, kDegradedFraction), info);
      // The same info serves the cloud answer below, which must not be marked degraded.
      info.degraded = false;
    }
    // A cloud-only video keeps its pictures on the phone, as thumbnails are: only its movie downloads.
    if (!record.cloudOnly || record.mediaType == int64_t(PHAssetMediaType::Video)) return final();
    // Null picture, inCloud set and no error: the caller can tell this from a failure and ask
    // again with network access.
    if (!options.networkAccessAllowed) {
      info.inCloud = true;
      return deliver(nullptr, info);
    }
    download(asset, id, options.progressHandler, [final, deliver, id](std::optional<NSError> error) {
      if (!error) return final();
      PHImageResultInfo failed;
      failed.requestID = id;
      failed.inCloud = true;
      failed.error = error;
      deliver(nullptr, failed);
    });
  };
  // Run directly, a synchronous request for an asset on the phone calls its handler before the
  // request number is returned.
  if (options.synchronous) work();
  else DispatchQueue::global()->async(std::move(work));
  return id;
}

PHImageRequestID PHImageManager::requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset,
                                                          const PHImageRequestOptions& options, DataHandler handler) {
  const PHImageRequestID id = nextID();
  auto deliver = [options, handler](std::optional<std::vector<uint8_t>> data, std::string uti, int64_t orientation,
                                    PHImageResultInfo info) {
    if (!handler) return;
    if (options.synchronous) return handler(std::move(data), std::move(uti), orientation, info);
    DispatchQueue::main()->async([handler, data = std::move(data), uti = std::move(uti), orientation, info] {
      handler(data, uti, orientation, info);
    });
  };
  auto answer = [this, id, asset, options, deliver] {
    PHImageResultInfo info;
    info.requestID = id;
    if (isCancelled(id)) {
      info.cancelled = true;
      return deliver(std::nullopt, {}, 1, info);
    }
    const auto record = asset->record();
    const std::string path = pathFor(record, options.version);
    auto data = readFileBytes(path);
    auto header = CGImageSourceCopyHeaderAtPath(path);
    if (!data) info.error = NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "cannot read " + path);
    // Type and orientation come from the file that was read, not from the record: a JPEG with a
    // PNG edit answers public.png for Current. Without a readable header the type falls back to
    // the record's and the orientation to 1, upright.
    const int64_t orientation = header && header->properties.orientation ? *header->properties.orientation : 1;
    deliver(std::move(data), header ? header->type : record.uniformTypeIdentifier, orientation, info);
  };
  auto work = [this, id, asset, options, deliver, answer] {
    PHImageResultInfo info;
    info.requestID = id;
    if (!asset || asset->record().file.empty()) {
      info.error = noSuchAsset();
      return deliver(std::nullopt, {}, 1, info);
    }
    // Videos have no exception here, unlike in the picture request: the bytes asked for are the
    // movie itself.
    if (!asset->record().cloudOnly) return answer();
    if (!options.networkAccessAllowed) {
      info.inCloud = true;
      return deliver(std::nullopt, {}, 1, info);
    }
    download(asset, id, options.progressHandler, [answer, deliver, id](std::optional<NSError> error) {
      if (!error) return answer();
      PHImageResultInfo failed;
      failed.requestID = id;
      failed.inCloud = true;
      failed.error = error;
      deliver(std::nullopt, {}, 1, failed);
    });
  };
  if (options.synchronous) work();
  else DispatchQueue::global()->async(std::move(work));
  return id;
}

PHImageRequestID PHImageManager::requestAVAssetForVideo(const std::shared_ptr<PHAsset>& asset,
                                                        const PHVideoRequestOptions& options, AVAssetHandler handler) {
  const PHImageRequestID id = nextID();
  DispatchQueue::global()->async([this, id, asset, options, handler] {
    PHImageResultInfo info;
    info.requestID = id;
    auto answer = [this, id, asset, options, handler](PHImageResultInfo info) {
      std::shared_ptr<AVAsset> media;
      // A cancelled request leaves `media` null and opens no file.
      if (isCancelled(id)) info.cancelled = true;
      else media = mediaOf(*asset, pathFor(asset->record(), options.version));
      DispatchQueue::main()->async([handler, media, info] {
        if (handler) handler(media, info);
      });
    };
    if (!asset || asset->mediaType() != PHAssetMediaType::Video) {
      info.error = noSuchAsset();
      return answer(info);
    }
    if (!asset->record().cloudOnly) return answer(info);
    if (!options.networkAccessAllowed) {
      info.inCloud = true;
      // Posted directly and not through `answer`, which would open the movie and hand it over.
      DispatchQueue::main()->async([handler, info] {
        if (handler) handler(nullptr, info);
      });
      return;
    }
    download(asset, id, options.progressHandler, [answer, handler, id](std::optional<NSError> error) {
      PHImageResultInfo result;
      result.requestID = id;
      if (!error) return answer(result);
      result.inCloud = true;
      result.error = error;
      DispatchQueue::main()->async([handler, result] {
        if (handler) handler(nullptr, result);
      });
    });
  });
  return id;
}

PHImageRequestID PHImageManager::requestPlayerItemForVideo(const std::shared_ptr<PHAsset>& asset,
                                                           const PHVideoRequestOptions& options,
                                                           PlayerItemHandler handler) {
  // The player plays the file itself, whichever form the media asset takes.
  auto file = asset ? "file://" + pathFor(asset->record(), options.version) : std::string();
  // The media asset serves only as the sign of success; the item is built from the path chosen
  // when the request was made. The cloud and cancel handling is thus shared with the media
  // request, and so is its number.
  return requestAVAssetForVideo(asset, options, [handler, file](std::shared_ptr<AVAsset> media, const PHImageResultInfo& info) {
    if (handler) handler(media ? AVPlayerItem::playerItemWithURL(file) : nullptr, info);
  });
}
