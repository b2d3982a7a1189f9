/*
 * Shrinks photos along two routes that share redraws and redrawnSize, so both come to the same
 * size. A decoded image goes through imageWithOriginalImage to imageCompressWithImage and is then
 * encoded if data is wanted. Encoded bytes have their size read from the properties first and are
 * decoded straight at the target size, without a full-size bitmap being requested here. Failures
 * travel as null or empty results.
 */
#include "plugins/media/shared/UIImageDownScaling.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/graphics/CGImageScaling.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/ui/UIImage.h"

namespace {
// No bitmap is drawn wider or taller than this.
constexpr long kMaxSide = 32768;

// Whether imageWithOriginalImage redraws a picture of that size, and at which size (width, height).
bool redraws(CGSize size) {
  // Both sides must reach the limit, so a 3000 x 1000 panorama stays as it is.
  return size.width >= kUIImageDownScalingShortSide && size.height >= kUIImageDownScalingShortSide;
}
CGSize redrawnSize(CGSize size) {
  // Callers check redraws first, so the height is never 0 here. 4000 x 3000 gives a ratio of 1.333
  // and 1440 x 1080; 3000 x 4000 gives 0.75 and 1080 x 1440.
  const double ratio = size.width / size.height;
  if (ratio > 1) return CGSizeMake(kUIImageDownScalingShortSide * ratio, kUIImageDownScalingShortSide);
  return CGSizeMake(kUIImageDownScalingShortSide, kUIImageDownScalingShortSide / ratio);
}

// Sizes come from ratios (1080 x 4000 / 3000): rounded, so 1439.9999 is 1440 pixels. Nothing
// for a size no bitmap is made at.
std::optional<std::pair<int, int>> pixelSize(double width, double height) {
  // lround has no defined result for NaN or infinity, so these become 0 and fail the range check
  // below.
  const long w = std::isfinite(width) ? std::lround(width) : 0;
  const long h = std::isfinite(height) ? std::lround(height) : 0;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}
}  // namespace

std::shared_ptr<UIImage> imageWithOriginalImage(const std::shared_ptr<UIImage>& image) {
  if (!image || !redraws(image->size())) return image;
  const CGSize size = redrawnSize(image->size());
  // Height comes before width in this call, the reverse of CGSizeMake and pixelSize.
  return imageCompressWithImage(*image, size.height, size.width);
}

std::shared_ptr<UIImage> imageCompressWithImage(const UIImage& image, double targetHeight, double targetWidth) {
  auto upright = image.uprightCGImage();
  const auto size = pixelSize(targetWidth, targetHeight);
  if (!upright || !size) return nullptr;
  auto scaled = CGImageCreateScaled(*upright, size->first, size->second);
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

std::vector<uint8_t> dataWithOriginalData(const std::vector<uint8_t>& data, double quality) {
  auto source = CGImageSourceCreateWithData(data);
  const auto properties = source ? source->propertiesAtIndex(0) : std::nullopt;
  if (!properties) return {};
  const bool turned = properties->orientation && *properties->orientation >= 5;  // EXIF 5..8: a quarter turn
  // The stored sides are swapped before the rule is applied, so it sees the picture as shown: 3000
  // x 2000 with orientation 6 counts as 2000 x 3000 and becomes 1080 x 1620.
  const CGSize size = turned ? CGSizeMake(properties->pixelHeight, properties->pixelWidth)
                             : CGSizeMake(properties->pixelWidth, properties->pixelHeight);
  std::pair<int, int> pixels{0, 0};  // its own size
  if (redraws(size)) {
    const CGSize redrawn = redrawnSize(size);
    const auto scaled = pixelSize(redrawn.width, redrawn.height);
    // Long strips end here: 1080 x 40000 keeps its size under the rule, and 40000 is above
    // kMaxSide.
    if (!scaled) return {};
    pixels = *scaled;
  }
  auto upright = source->createUprightImageAtIndex(0, pixels.first, pixels.second);
  return upright ? upright->jpegData(std::clamp(quality, 0.0, 1.0)) : std::vector<uint8_t>{};
}
