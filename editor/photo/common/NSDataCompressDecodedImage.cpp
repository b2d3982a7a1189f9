/*
 * Turns encoded picture bytes into an upright bitmap of the wanted size, and translates between
 * format codes and type identifiers. Decoding first works out the final size from the stored
 * properties alone, then takes one of two routes: the image library decodes straight at that size,
 * or the full picture is decoded and drawn by HXDecodeCGImage. Both end in an image marked as
 * upright.
 */
#include "editor/photo/common/NSDataCompressDecodedImage.h"

#include "editor/photo/common/HXDecodeCGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/UTCoreTypes.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
struct FormatType {
  YRImageFormat format;
  const char* type;
};
// Both translations search this one table, so a new format needs a single row and the two
// directions cannot disagree.
constexpr FormatType kTypes[] = {
    {YRImageFormatJPEG, kUTTypeJPEG}, {YRImageFormatPNG, kUTTypePNG},    {YRImageFormatGIF, kUTTypeGIF},
    {YRImageFormatTIFF, kUTTypeTIFF}, {YRImageFormatWebP, "public.webp"}, {YRImageFormatHEIC, "public.heic"},
    {YRImageFormatHEIF, "public.heif"},
};
}  // namespace

std::shared_ptr<UIImage> dataDecodedImageWithSize(const std::vector<uint8_t>& data, CGSize size, uint64_t mode) {
  auto source = CGImageSourceCreateWithData(data);
  if (!source || source->count() == 0) return nullptr;
  const auto properties = source->propertiesAtIndex(0);
  // A picture without an orientation counts as 1, upright as stored.
  const int exif = properties->orientation.value_or(1);
  const auto orientation = uint64_t(UIImageOrientationFromEXIF(exif));
  const CGSize drawn = HXDecodedSize(properties->pixelWidth, properties->pixelHeight, mode, orientation, size.width,
                                     size.height);
  // The stored sides are swapped for a quarter turn so that they can be compared with the drawn
  // size: 4000 x 3000 stored with orientation 6 is 3000 x 4000 upright.
  const bool sideways = exif >= 5 && exif <= 8;  // a quarter turn
  const double uprightWidth = sideways ? properties->pixelHeight : properties->pixelWidth;
  const double uprightHeight = sideways ? properties->pixelWidth : properties->pixelHeight;
  std::shared_ptr<CGImage> decoded;
  // The direct route only keeps or shrinks a picture. A drawn size larger on either side, or one a
  // bitmap context cannot hold, goes the other way.
  if (drawn.width <= uprightWidth && drawn.height <= uprightHeight && HXBitmapContextCanHold(drawn.width, drawn.height)) {
    // Decoded upright by the image library, straight at the final size (a JPEG reads at a
    // fraction of its size when that is smaller), then laid out as HXDecodeCGImage draws it.
    auto upright = source->createUprightImageAtIndex(0, int(drawn.width), int(drawn.height));
    decoded = upright ? HXDecodedBitmap(*upright) : nullptr;
  } else {
    decoded = HXDecodeCGImage(source->createImageAtIndex(0), mode, orientation, size.width, size.height);
  }
  if (!decoded) return nullptr;
  // The turn is already in the pixels; passing the EXIF orientation on here would apply it twice.
  return UIImage::imageWithCGImage(decoded, UIScreen::mainScreen().scale(), UIImageOrientation::Up);
}

std::string yr_UTTypeFromImageFormat(int64_t format) {
  for (const auto& t : kTypes)
    if (t.format == format) return t.type;
  return kUTTypePNG;
}

YRImageFormat yr_imageFormatFromUTType(const std::optional<std::string>& type) {
  if (!type) return YRImageFormatUndefined;
  for (const auto& t : kTypes)
    if (*type == t.type) return t.format;
  return YRImageFormatUndefined;
}
