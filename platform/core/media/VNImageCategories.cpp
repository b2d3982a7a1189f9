/*
 * Implements the picture helpers as functions that leave their input alone and hand back a new
 * value, or the same one when nothing changes. Geometry is worked out here in doubles and turned
 * into whole pixels, while the image held by VNImage's Impl does the decoding, scaling and
 * encoding. The size-limiting helper builds on the others: it decodes, tries JPEG qualities, then
 * makes ever smaller thumbnails.
 */
#include "platform/core/media/VNImageCategories.h"

#include <algorithm>
#include <cmath>

#include "platform/core/media/VNImage.h"
#include "platform/core/media/VNImageImpl.h"
#include "platform/graphics/ImageSignature.h"

namespace {
// Rounds to the nearest pixel but not below 1, so a length of 0.3 still asks for one pixel and not
// for an empty picture.
int pixels(double length) { return std::max(1, static_cast<int>(std::lround(length))); }
}  // namespace

int64_t vn_imageFormat(const std::vector<uint8_t>& data) {
  using namespace std::string_literals;
  if (imageSignatureHasBytes(data, 0, "\xFF\xD8\xFF")) return VNImageFormatJPEG;
  if (imageSignatureHasBytes(data, 0, "\x89PNG")) return VNImageFormatPNG;
  if (imageSignatureHasBytes(data, 0, "GIF8")) return VNImageFormatGIF;
  // The "s" suffix keeps the zero byte in the signature; as plain C strings these would end at it,
  // leaving "MM" alone to match.
  if (imageSignatureHasBytes(data, 0, "II*\0"s) || imageSignatureHasBytes(data, 0, "MM\0*"s)) return VNImageFormatTIFF;
  if (imageSignatureIsWebP(data)) return VNImageFormatWebP;
  const auto brand = imageSignatureISOBrand(data);
  if (brand && (*brand == "heic" || *brand == "heix" || *brand == "mif1")) return VNImageFormatHEIC;
  return VNImageFormatUndefined;
}

bool shouldCompress(const VNImage& image) { return image.width() > VNImageMaxWorkingWidth; }

std::optional<VNImage> imageFromeData(const std::vector<uint8_t>& data, double scaleToWidth) {
  return vn_imageOf(LazyImage::thumbnailWithData(data, pixels(scaleToWidth)));
}

VNImage adjustOrientationUp(const VNImage& image) { return vn_imageOf(image.impl().image.upright()); }

std::optional<VNImage> rotationWithAngle(const VNImage& image, double angle, CGSize withZoom) {
  const int turn = static_cast<int>(angle);
  auto scaled = image.impl().image.scaled(pixels(withZoom.width), pixels(withZoom.height));
  if (!scaled) return std::nullopt;
  // Comparing with the uncut angle rejects fractions: 90.5 is cut to 90, differs from 90.5, and
  // the picture is scaled but not turned.
  if ((turn != 90 && turn != 180 && turn != 270) || static_cast<double>(turn) != angle) return vn_imageOf(*scaled);
  return vn_imageOf(scaled->rotated(turn / 90));
}

std::optional<VNImage> imageByCroppingToRect(const VNImage& image, CGRect rect) {
  const double w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
  // Taking the smaller and larger edge accepts negative sizes: an origin of 50 with width -20
  // covers 30 to 50. Edges are rounded first and then held inside the picture.
  const double x0 = std::clamp(std::round(std::min(rect.origin.x, rect.origin.x + rect.size.width)), 0.0, w);
  const double y0 = std::clamp(std::round(std::min(rect.origin.y, rect.origin.y + rect.size.height)), 0.0, h);
  const double x1 = std::clamp(std::round(std::max(rect.origin.x, rect.origin.x + rect.size.width)), 0.0, w);
  const double y1 = std::clamp(std::round(std::max(rect.origin.y, rect.origin.y + rect.size.height)), 0.0, h);
  // A rect wholly outside collapses here, as both its edges are clamped to the same border.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return image;
  return vn_imageOf(image.impl().image.cropped(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                               static_cast<int>(y1 - y0)));
}

std::optional<std::vector<uint8_t>> VNImagePNGRepresentation(const VNImage& image) {
  return image.impl().image.pngData();
}

std::optional<std::vector<uint8_t>> VNImageJPEGRepresentation(const VNImage& image, double compressionQuality) {
  return image.impl().image.jpegData(compressionQuality);
}

std::optional<std::vector<uint8_t>> compressImageData(const std::vector<uint8_t>& data, size_t toMaxSize) {
  // Data that fits comes back as it is, without a check that it is a picture.
  if (data.size() <= toMaxSize) return data;
  auto image = VNImage::imageWithData(data);
  if (!image) return std::nullopt;
  for (int step = 9; step >= 1; --step) {
    auto jpeg = VNImageJPEGRepresentation(*image, step / 10.0);
    if (jpeg && jpeg->size() <= toMaxSize) return jpeg;
  }
  // The width keeps its fraction between passes and is rounded down only for decoding: 640 gives
  // 480, 360, 270, then 202 from 202.5. Each pass decodes the original data, so JPEG losses do not
  // pile up.
  for (double width = image->width() * 0.75; width >= 1; width *= 0.75) {
    auto smaller = imageFromeData(data, std::floor(width));
    auto jpeg = smaller ? VNImageJPEGRepresentation(*smaller, 0.5) : std::nullopt;
    if (jpeg && jpeg->size() <= toMaxSize) return jpeg;
  }
  return std::nullopt;
}
