/*
 * Maps the photo library's permission to the older statuses and saves pictures as new photo
 * assets. An image is first encoded to JPEG in memory and then takes the same path as ready-made
 * data: a check that the bytes open as an image source, a change request in the photo library, and
 * an asset URL built from the new asset's identifier and file name. Successes and refusals alike
 * are answered through answerOnMain.
 */
#include "platform/media/ALAssetsLibrary.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImageDestination.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHAssetChangeRequest.h"
#include "platform/media/PHFetchResult.h"
#include "platform/media/PHPhotoLibrary.h"

namespace {
// Posts the answer instead of calling back directly, so the completion doesn't run inside the
// write call; an empty completion is dropped.
void answerOnMain(const ALAssetsLibrary::WriteCompletion& completion, std::optional<std::string> url,
                  std::optional<NSError> error) {
  if (!completion) return;
  DispatchQueue::main()->async([completion, url = std::move(url), error = std::move(error)] { completion(url, error); });
}
}  // namespace

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() {
  switch (PHPhotoLibrary::authorizationStatus()) {
    case PHAuthorizationStatus::Restricted: return ALAuthorizationStatus::Restricted;
    case PHAuthorizationStatus::Denied: return ALAuthorizationStatus::Denied;
    case PHAuthorizationStatus::Authorized:
    case PHAuthorizationStatus::Limited: return ALAuthorizationStatus::Authorized;
    default: return ALAuthorizationStatus::NotDetermined;
  }
}

std::string ALAssetsLibrary::assetURLFor(const std::string& localIdentifier, const std::string& filename) {
  // The extension is what follows the last dot, in capitals: "IMG_1.heic" gives HEIC, and a name
  // without a dot gives JPG.
  const auto dot = filename.rfind('.');
  std::string ext = dot == std::string::npos ? "JPG" : filename.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return "assets-library://asset/asset." + ext + "?id=" + localIdentifier + "&ext=" + ext;
}

void ALAssetsLibrary::writeImageToSavedPhotosAlbum(const std::shared_ptr<const CGImage>& image,
                                                   WriteCompletion completion) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto destination = image ? CGImageDestinationCreateWithData(data, kUTTypeJPEG, 1) : nullptr;
  if (destination) CGImageDestinationAddImage(*destination, image, std::nullopt);
  if (!destination || !CGImageDestinationFinalize(*destination))
    return answerOnMain(completion, std::nullopt, NSError{PHPhotosErrorDomain, PHPhotosErrorInvalidResource, {}});
  // The bytes may be moved out at this point because finalizing has already filled the buffer
  // shared with the destination.
  writeImageDataToSavedPhotosAlbum(std::move(*data), std::move(completion));
}

void ALAssetsLibrary::writeImageDataToSavedPhotosAlbum(std::vector<uint8_t> data, WriteCompletion completion) {
  if (!CGImageSourceCreateWithData(data))
    return answerOnMain(completion, std::nullopt, NSError{PHPhotosErrorDomain, PHPhotosErrorInvalidResource, {}});
  // Shared by both blocks: the change block stores the placeholder's identifier, and the
  // completion uses it to find the asset.
  auto identifier = std::make_shared<std::string>();
  PHPhotoLibrary::sharedPhotoLibrary().performChanges(
      [identifier, data = std::move(data)]() mutable {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        if (!request) return;
        request->addResourceWithType(PHAssetResourceType::Photo, std::move(data));
        *identifier = request->placeholderForCreatedAsset()->localIdentifier();
      },
      [identifier, completion](bool success, std::optional<NSError> error) {
        if (!success) return answerOnMain(completion, std::nullopt, error ? error : NSError{PHPhotosErrorDomain, 0, {}});
        auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({*identifier})->firstObject();
        // An asset that can't be fetched back or has no file name still counts as saved; the empty
        // name gives a JPG URL.
        const std::string filename = asset ? asset->valueForKey("filename").value_or("") : "";
        answerOnMain(completion, assetURLFor(*identifier, filename), std::nullopt);
      });
}
