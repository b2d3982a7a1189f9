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
