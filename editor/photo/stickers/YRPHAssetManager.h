#pragma once
// Photo-library requests for album stickers: an asset's image data (GIFs as first imported)
// or a picture at a display width, each with one more, network-enabled attempt when the
// first answer says the asset is in the cloud. Completions run where the library delivers
// its answers; progress of second attempts on the main queue. No state; any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/PHImageManager.h"

class PHAsset;
class UIImage;

class YRPHAssetManager {
 public:
  // (data or none, the library's information or none, degraded).
  using DataCompletion =
      std::function<void(std::optional<std::vector<uint8_t>> data, const std::optional<PHImageResultInfo>& info, bool degraded)>;
  using ImageCompletion =
      std::function<void(std::shared_ptr<UIImage> image, const std::optional<PHImageResultInfo>& info, bool degraded)>;
  // (progress, error, stop flag or null, information).
  using ProgressHandler = PHAssetImageProgressHandler;

  // Whether the asset's "uniformTypeIdentifier" is the GIF type.
  static bool yr_IsGif(const std::shared_ptr<PHAsset>& asset);
  // The library's request number; 0 when nothing was asked (no asset: completion at once).
  static PHImageRequestID yr_GetPhotoDataWithAsset(const std::shared_ptr<PHAsset>& asset, DataCompletion completion,
                                                   ProgressHandler progressHandler);
  // The picture with its shorter side `photoWidth`, aspect fill. An asset without pixels
  // (0 wide or high) asks nothing and answers none.
  static PHImageRequestID yr_GetPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth,
                                               ImageCompletion completion, ProgressHandler progressHandler);
  // The size asked for a picture of pw x ph pixels: the shorter side becomes `width`.
  static CGSize targetSizeWithPixelSize(double pw, double ph, double width);
};
