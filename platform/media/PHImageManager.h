#pragma once
// The photo library's image manager: an asset's picture at a target size (decoded at that
// size: the image library shrinks while it loads), delivered degraded first and then final
// as the delivery mode asks; its image data (the bytes of its current or original version,
// type identifier, EXIF orientation); its video as a player item or a media asset (a file,
// or for a slow-motion video a composition over its file, as the phone hands those). A
// cloud-only asset has its thumbnail on the phone but no full picture until a download with
// network access, whose progress the hand-driven clock drives (a quarter every 0.25 s); the
// device can make downloads fail. Results are answered on the main queue, progress on a
// global queue. Requests are numbered and can be cancelled by number. Any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"

class AVAsset;
class AVPlayerItem;
class PHAsset;
class UIImage;

enum class PHImageRequestOptionsVersion : int64_t { Current = 0, Unadjusted = 1, Original = 2 };
enum class PHImageRequestOptionsDeliveryMode : int64_t { Opportunistic = 0, HighQualityFormat = 1, FastFormat = 2 };
enum class PHImageRequestOptionsResizeMode : int64_t { None = 0, Fast = 1, Exact = 2 };
enum class PHImageContentMode : int64_t { AspectFit = 0, AspectFill = 1 };
enum class PHVideoRequestOptionsDeliveryMode : int64_t { Automatic = 0, HighQualityFormat = 1, MediumQualityFormat = 2,
                                                         FastFormat = 3 };

using PHImageRequestID = int32_t;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;
// The target size that asks for the picture as it is.
inline constexpr CGSize PHImageManagerMaximumSize = {-1, -1};

// The information keys of an answer (PHImageCancelledKey, PHImageErrorKey,
// PHImageResultIsDegradedKey, PHImageResultIsInCloudKey).
struct PHImageResultInfo {
  bool cancelled = false;
  std::optional<NSError> error;
  bool degraded = false;
  bool inCloud = false;
  PHImageRequestID requestID = PHInvalidImageRequestID;
};

// Download progress: 0..1, an error when the download failed, a flag the handler may set
// to stop it, and the information of the request.
using PHAssetImageProgressHandler =
    std::function<void(double progress, const std::optional<NSError>& error, bool* stop, const PHImageResultInfo& info)>;

struct PHImageRequestOptions {
  PHImageRequestOptionsVersion version = PHImageRequestOptionsVersion::Current;
  PHImageRequestOptionsDeliveryMode deliveryMode = PHImageRequestOptionsDeliveryMode::Opportunistic;
  PHImageRequestOptionsResizeMode resizeMode = PHImageRequestOptionsResizeMode::Fast;
  bool networkAccessAllowed = false;
  bool synchronous = false;
  PHAssetImageProgressHandler progressHandler;
};

struct PHVideoRequestOptions {
  PHImageRequestOptionsVersion version = PHImageRequestOptionsVersion::Current;
  PHVideoRequestOptionsDeliveryMode deliveryMode = PHVideoRequestOptionsDeliveryMode::Automatic;
  bool networkAccessAllowed = false;
  PHAssetImageProgressHandler progressHandler;
};

inline constexpr const char* PHImageErrorDomain = "PHPhotosErrorDomain";
inline constexpr int64_t PHImageErrorNetworkFailed = 3164;  // the download did not finish

class PHImageManager {
 public:
  using ImageHandler = std::function<void(std::shared_ptr<UIImage> image, const PHImageResultInfo& info)>;
  using DataHandler = std::function<void(std::optional<std::vector<uint8_t>> data, std::string dataUTI,
                                         int64_t orientation, const PHImageResultInfo& info)>;
  using PlayerItemHandler = std::function<void(std::shared_ptr<AVPlayerItem> item, const PHImageResultInfo& info)>;
  using AVAssetHandler = std::function<void(std::shared_ptr<AVAsset> asset, const PHImageResultInfo& info)>;

  static PHImageManager& defaultManager();

  // `targetSize` in pixels (PHImageManagerMaximumSize: the whole picture); the picture fills
  // (aspect fill) or fits in it, never enlarged. Its orientation is the file's.
  PHImageRequestID requestImageForAsset(const std::shared_ptr<PHAsset>& asset, CGSize targetSize,
                                        PHImageContentMode contentMode, const PHImageRequestOptions& options,
                                        ImageHandler handler);
  PHImageRequestID requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset, const PHImageRequestOptions& options,
                                            DataHandler handler);
  PHImageRequestID requestPlayerItemForVideo(const std::shared_ptr<PHAsset>& asset, const PHVideoRequestOptions& options,
                                             PlayerItemHandler handler);
  PHImageRequestID requestAVAssetForVideo(const std::shared_ptr<PHAsset>& asset, const PHVideoRequestOptions& options,
                                          AVAssetHandler handler);
  // A request not finished yet ends with one answer marked cancelled.
  void cancelImageRequest(PHImageRequestID requestID);

 private:
  struct Download;
  PHImageRequestID nextID();
  bool isCancelled(PHImageRequestID id);
  // Downloads a cloud-only asset on the clock, then runs `done` (with an error when the
  // download failed or was stopped).
  void download(const std::shared_ptr<PHAsset>& asset, PHImageRequestID id, const PHAssetImageProgressHandler& progress,
                std::function<void(std::optional<NSError>)> done);
  void downloadStep(const std::shared_ptr<Download>& download, int reached);

  std::mutex mutex_;
  PHImageRequestID next_ = 1;            // guarded by mutex_
  std::set<PHImageRequestID> cancelled_;  // guarded by mutex_
};
