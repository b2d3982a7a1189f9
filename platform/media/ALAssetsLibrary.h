#pragma once
// The older assets library: its authorisation, read from the photo library's (limited
// access reads as authorised), and pictures written into the saved-photos album (the
// camera roll) as new assets, answered with an asset URL of the form
// "assets-library://asset/asset.JPG?id=<local identifier>&ext=JPG". The metadata is not
// written. Completions run on the main queue. Any thread may call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/runtime/NSObject.h"

class CGImage;

enum class ALAuthorizationStatus : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class ALAssetsLibrary : public NSObject {
 public:
  // The asset URL, or an error (no URL then).
  using WriteCompletion = std::function<void(std::optional<std::string> assetURL, std::optional<NSError> error)>;

  static ALAuthorizationStatus authorizationStatus();
  // Encoded as a JPEG.
  void writeImageToSavedPhotosAlbum(const std::shared_ptr<const CGImage>& image, WriteCompletion completion);
  // Stored as given; data that is not a picture the library reads is refused.
  void writeImageDataToSavedPhotosAlbum(std::vector<uint8_t> data, WriteCompletion completion);
  // The URL of an asset, by its identifier and file name.
  static std::string assetURLFor(const std::string& localIdentifier, const std::string& filename);
};
