/*
 * Picks a format from the first byte, and looks further only where that byte is too common to
 * decide: 0x52 needs the WebP check and 0x00 an ISO brand.
 */
#include "platform/graphics/YRImageFormat.h"

#include "platform/graphics/ImageSignature.h"

YRImageFormat yr_imageFormatForImageData(const std::vector<uint8_t>& data) {
  // Empty data takes the 0x00 case, so its result rests on imageSignatureISOBrand finding no
  // brand.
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
