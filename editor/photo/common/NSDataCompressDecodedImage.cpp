#include "editor/photo/common/NSDataCompressDecodedImage.h"

#include "editor/photo/common/HXDecodeCGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/ImageSignature.h"
#include "platform/graphics/UTCoreTypes.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
struct FormatType {
  YRImageFormat format;
  const char* type;
};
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
  const auto orientation = UIImageOrientationFromEXIF(properties->orientation.value_or(1));
  auto decoded = HXDecodeCGImage(source->createImageAtIndex(0), mode, uint64_t(orientation), size.width, size.height);
  if (!decoded) return nullptr;
  return UIImage::imageWithCGImage(decoded, UIScreen::mainScreen().scale(), UIImageOrientation::Up);
}

YRImageFormat yr_imageFormatForImageData(const std::vector<uint8_t>& data) {
  switch (data.empty() ? 0 : data[0]) {
    case 0xFF: return YRImageFormatJPEG;
    case 0x89: return YRImageFormatPNG;
    case 0x47: return YRImageFormatGIF;
    case 0x49:
    case 0x4D: return YRImageFormatTIFF;
    case 0x52: return imageSignatureIsWebP(data) ? YRImageFormatWebP : YRImageFormatUndefined;
    case 0x00: {
      const auto brand = imageSignatureISOBrand(data);
      if (!brand) return YRImageFormatUndefined;
      if (*brand == "heic" || *brand == "heix" || *brand == "hevc" || *brand == "hevx") return YRImageFormatHEIC;
      if (*brand == "mif1" || *brand == "msf1") return YRImageFormatHEIF;
      return YRImageFormatUndefined;
    }
    default: return YRImageFormatUndefined;
  }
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
