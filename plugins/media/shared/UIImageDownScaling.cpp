#include "plugins/media/shared/UIImageDownScaling.h"

#include <cmath>

#include "platform/graphics/CGImageScaling.h"
#include "platform/ui/UIImage.h"

namespace {
// No bitmap is drawn wider or taller than this.
constexpr long kMaxSide = 32768;
}  // namespace

std::shared_ptr<UIImage> imageWithOriginalImage(const std::shared_ptr<UIImage>& image) {
  if (!image) return nullptr;
  const CGSize size = image->size();
  if (size.width < kUIImageDownScalingShortSide || size.height < kUIImageDownScalingShortSide) return image;
  const double ratio = size.width / size.height;
  if (ratio > 1)
    return imageCompressWithImage(*image, kUIImageDownScalingShortSide, kUIImageDownScalingShortSide * ratio);
  return imageCompressWithImage(*image, kUIImageDownScalingShortSide / ratio, kUIImageDownScalingShortSide);
}

std::shared_ptr<UIImage> imageCompressWithImage(const UIImage& image, double targetHeight, double targetWidth) {
  auto upright = image.uprightCGImage();
  // Sizes come from ratios (1080 x 4000 / 3000): round them, so 1439.9999 is 1440 pixels.
  const long width = std::isfinite(targetWidth) ? std::lround(targetWidth) : 0;
  const long height = std::isfinite(targetHeight) ? std::lround(targetHeight) : 0;
  if (!upright || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto scaled = CGImageCreateScaled(*upright, static_cast<int>(width), static_cast<int>(height));
  if (!scaled) return nullptr;
  return UIImage::imageWithCGImage(scaled, 1);
}

std::shared_ptr<UIImage> imageWithOriginalImage(const std::shared_ptr<UIImage>& image, double quality) {
  const auto data = dataWithOriginalImage(image, quality);
  return data.empty() ? nullptr : UIImage::imageWithData(data, 1);
}

std::vector<uint8_t> dataWithOriginalImage(const std::shared_ptr<UIImage>& image, double quality) {
  auto redrawn = imageWithOriginalImage(image);
  return redrawn ? UIImageJPEGRepresentation(*redrawn, quality) : std::vector<uint8_t>{};
}
