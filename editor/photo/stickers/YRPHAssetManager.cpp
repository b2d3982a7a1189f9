/*
 * Fetches an asset's bytes or a scaled picture from the photo library in up to two steps. If the
 * first answer is empty and marked as being in the cloud, a second request follows and its answer
 * goes to the caller; otherwise the first is delivered as it is. The returned ID names the first
 * request only, and an unusable asset is answered at once with 0.
 */
#include "editor/photo/stickers/YRPHAssetManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UTCoreTypes.h"
#include "platform/media/PHAsset.h"

namespace {
// Second attempts report progress on the main queue: directly when already there, else
// posted, without the library's stop flag, which is no longer valid by then.
YRPHAssetManager::ProgressHandler forwarding(YRPHAssetManager::ProgressHandler caller) {
  return [caller](double progress, const std::optional<NSError>& error, bool* stop, const PHImageResultInfo& info) {
    if (!caller) return;
    if (RunLoop::main().isMainThread()) {
      caller(progress, error, stop, info);
      return;
    }
    DispatchQueue::main()->async([caller, progress, error, info] { caller(progress, error, nullptr, info); });
  };
}

PHImageRequestOptions fastOptions(bool network, bool gif) {
  PHImageRequestOptions options;
  options.resizeMode = PHImageRequestOptionsResizeMode::Fast;
  options.networkAccessAllowed = network;
  // A GIF is asked for in its original version, so that the bytes delivered are those of the
  // animated file.
  if (gif) options.version = PHImageRequestOptionsVersion::Original;
  return options;
}
}  // namespace

bool YRPHAssetManager::yr_IsGif(const std::shared_ptr<PHAsset>& asset) {
  return asset && asset->valueForKey("uniformTypeIdentifier") == std::optional<std::string>(kUTTypeGIF);
}

PHImageRequestID YRPHAssetManager::yr_GetPhotoDataWithAsset(const std::shared_ptr<PHAsset>& asset,
                                                            DataCompletion completion, ProgressHandler progressHandler) {
  if (!asset) {
    // The completion runs before this method returns, so callers must be ready for it by the time
    // they call.
    if (completion) completion(std::nullopt, std::nullopt, false);
    return 0;
  }
  const bool gif = yr_IsGif(asset);
  auto deliver = [completion](std::optional<std::vector<uint8_t>> data, std::string, int64_t, const PHImageResultInfo& info) {
    if (completion) completion(std::move(data), info, info.degraded);
  };
  return PHImageManager::defaultManager().requestImageDataForAsset(
      asset, fastOptions(true, gif),
      [asset, gif, completion, progressHandler, deliver](std::optional<std::vector<uint8_t>> data, std::string uti,
                                                         int64_t orientation, const PHImageResultInfo& info) {
        // Only an answer without data from the cloud is asked again (a cancelled one too).
        if (data || !info.inCloud) {
          deliver(std::move(data), std::move(uti), orientation, info);
          return;
        }
        auto again = fastOptions(true, gif);
        // The first request carries no progress handler, so progress is reported only during this
        // second one.
        if (progressHandler) again.progressHandler = forwarding(progressHandler);
        PHImageManager::defaultManager().requestImageDataForAsset(asset, again, deliver);
      });
}

CGSize YRPHAssetManager::targetSizeWithPixelSize(double pw, double ph, double width) {
  // The shorter side becomes the width given and the longer one keeps the proportion: for a width
  // of 90, 3000 by 4000 pixels gives 90 by 120, and 4000 by 3000 gives 120 by 90.
  return pw <= ph ? CGSizeMake(width, width * ph / pw) : CGSizeMake(width * pw / ph, width);
}

PHImageRequestID YRPHAssetManager::yr_GetPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth,
                                                        ImageCompletion completion, ProgressHandler progressHandler) {
  // Assets with a zero side stop here, since targetSizeWithPixelSize divides by the shorter side.
  if (!asset || asset->pixelWidth() <= 0 || asset->pixelHeight() <= 0) {
    if (completion) completion(nullptr, std::nullopt, false);
    return 0;
  }
  const CGSize target = targetSizeWithPixelSize(double(asset->pixelWidth()), double(asset->pixelHeight()), photoWidth);
  auto deliver = [completion](std::shared_ptr<UIImage> image, const PHImageResultInfo& info) {
    if (completion) completion(std::move(image), info, info.degraded);
  };
  // The first attempt stays off the network, so a picture held on the device comes without a
  // download; only the repeat below allows one.
  return PHImageManager::defaultManager().requestImageForAsset(
      asset, target, PHImageContentMode::AspectFill, fastOptions(false, false),
      [asset, target, progressHandler, deliver](std::shared_ptr<UIImage> image, const PHImageResultInfo& info) {
        if (image || !info.inCloud) {
          deliver(std::move(image), info);
          return;
        }
        auto again = fastOptions(true, false);
        // A null handler may be wrapped too, as forwarding tests for it on each report.
        again.progressHandler = forwarding(progressHandler);
        PHImageManager::defaultManager().requestImageForAsset(asset, target, PHImageContentMode::AspectFill, again,
                                                              deliver);
      });
}
