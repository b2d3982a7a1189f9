#pragma once
// Encoded picture bytes straight to a display-ready picture, and the editor's format
// sniffer with its mapping to and from type identifiers. Stateless; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

class UIImage;

// YRImageFormat: the editor's numbering of picture formats.
enum YRImageFormat : int64_t {
  YRImageFormatUndefined = -1,
  YRImageFormatJPEG = 0,
  YRImageFormatPNG = 1,
  YRImageFormatGIF = 2,
  YRImageFormatTIFF = 3,
  YRImageFormatWebP = 4,
  YRImageFormatHEIC = 5,
  YRImageFormatHEIF = 6,
};

// The first picture in the bytes, upright (its EXIF orientation applied), scaled to `size`
// for the content mode as HXDecodeCGImage does (0 x 0: as stored), at the main screen's
// scale. Null for bytes holding no picture.
std::shared_ptr<UIImage> dataDecodedImageWithSize(const std::vector<uint8_t>& data, CGSize size, uint64_t mode);
// The format the first bytes name; empty bytes (or none) are undefined.
YRImageFormat yr_imageFormatForImageData(const std::vector<uint8_t>& data);
// PNG's identifier for PNG and for every code without one of its own.
std::string yr_UTTypeFromImageFormat(int64_t format);
// Exactly (case-sensitively) one of the seven identifiers, else undefined.
YRImageFormat yr_imageFormatFromUTType(const std::optional<std::string>& type);
