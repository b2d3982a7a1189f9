/*
 * Resizes or turns a captured picture, shrinks it unless originals are wanted, and writes it out.
 * writeCameraPhoto runs cameraPhoto first and opens the file once there is a picture, so an
 * unreadable photo leaves no file behind.
 */
#include "plugins/media/camera/ZPCameraPhoto.h"

#include <algorithm>

#include "platform/graphics/CGImageDestination.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/shared/UIImageDownScaling.h"
#include "plugins/media/shared/ZPCameraOption.h"

namespace {
constexpr double kCompressedQuality = 0.5;
}  // namespace

double cameraPhotoLongestSide(int64_t resolution) {
  switch (resolution) {
    case 4: return 1280;
    case 5: return 960;
    case 3: return 640;
    default: return 0;
  }
}

std::shared_ptr<UIImage> cameraPhoto(const std::shared_ptr<UIImage>& original, const ZPCameraOption& options) {
  if (!original || !original->CGImage()) return nullptr;
  std::shared_ptr<UIImage> photo = original;
  if (const double longest = cameraPhotoLongestSide(options.resolution); longest > 0) {
    const CGSize size = photo->size();
    // The longer side sets the scale: 2000x1500 at 1280 gives 0.64 and 1280x960, while 640x480
    // gives 2 and grows to the same size.
    const double scale = longest / std::max(size.width, size.height);
    photo = imageCompressWithImage(*photo, size.height * scale, size.width * scale);
  } else if (photo->imageOrientation() != UIImageOrientation::Up) {
    photo = UIImage::imageWithCGImage(photo->uprightCGImage(), photo->scale());
  }
  if (photo && options.compressMode != 1) photo = imageWithOriginalImage(photo, kCompressedQuality);
  return photo;
}

bool writeCameraPhoto(const std::shared_ptr<UIImage>& original, const ZPCameraOption& options, const std::string& path) {
  auto photo = cameraPhoto(original, options);
  if (!photo) return false;
  auto destination = CGImageDestinationCreateWithURL(path, options.encodingType == 0 ? kUTTypePNG : kUTTypeJPEG, 1);
  if (!destination) return false;
  // No properties go along to carry an orientation, so the pixels themselves have to be upright.
  CGImageDestinationAddImage(*destination, photo->uprightCGImage(), std::nullopt);
  return CGImageDestinationFinalize(*destination);
}
