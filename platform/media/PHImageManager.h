#pragma once
// The photo library's image manager: an asset's image data (the bytes of its current or
// original version, its type identifier, its EXIF orientation) answered on a global queue,
// with the information the platform gives beside it. A cloud-only asset's data needs network
// access. Requests are numbered and can be cancelled by number. Any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

class PHAsset;

enum class PHImageRequestOptionsVersion : int64_t { Current = 0, Unadjusted = 1, Original = 2 };
enum class PHImageRequestOptionsDeliveryMode : int64_t { Opportunistic = 0, HighQualityFormat = 1, FastFormat = 2 };
enum class PHImageRequestOptionsResizeMode : int64_t { None = 0, Fast = 1, Exact = 2 };

using PHImageRequestID = int32_t;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;

struct PHImageRequestOptions {
  PHImageRequestOptionsVersion version = PHImageRequestOptionsVersion::Current;
  PHImageRequestOptionsDeliveryMode deliveryMode = PHImageRequestOptionsDeliveryMode::Opportunistic;
  PHImageRequestOptionsResizeMode resizeMode = PHImageRequestOptionsResizeMode::Fast;
  bool networkAccessAllowed = false;
  bool synchronous = false;
};

// The information keys of an answer (PHImageCancelledKey, PHImageErrorKey,
// PHImageResultIsDegradedKey, PHImageResultIsInCloudKey).
struct PHImageResultInfo {
  bool cancelled = false;
  std::optional<NSError> error;
  bool degraded = false;
  bool inCloud = false;
  PHImageRequestID requestID = PHInvalidImageRequestID;
};

class PHImageManager {
 public:
  using DataHandler = std::function<void(std::optional<std::vector<uint8_t>> data, std::string dataUTI,
                                         int64_t orientation, const PHImageResultInfo& info)>;

  static PHImageManager& defaultManager();

  PHImageRequestID requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset, const PHImageRequestOptions& options,
                                            DataHandler handler);
  // A request not answered yet is answered as cancelled.
  void cancelImageRequest(PHImageRequestID requestID);

 private:
  PHImageRequestID nextID();
  bool takeCancelled(PHImageRequestID id);

  std::mutex mutex_;
  PHImageRequestID next_ = 1;            // guarded by mutex_
  std::set<PHImageRequestID> cancelled_;  // guarded by mutex_
};
