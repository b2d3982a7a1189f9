#pragma once
// Encoded picture bytes straight to a display-ready picture, and the editor's format
// sniffer with its mapping to and from type identifiers. Stateless; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/YRImageFormat.h"  // the sniffer yr_imageFormatForImageData, shared with the picker

class UIImage;

// The first picture in the bytes, upright (its EXIF orientation applied), scaled to `size`
// for the content mode as HXDecodeCGImage does (0 x 0: as stored), at the main screen's
// scale. Null for bytes holding no picture.
std::shared_ptr<UIImage> dataDecodedImageWithSize(const std::vector<uint8_t>& data, CGSize size, uint64_t mode);
// PNG's identifier for PNG and for every code without one of its own.
std::string yr_UTTypeFromImageFormat(int64_t format);
// Exactly (case-sensitively) one of the seven identifiers, else undefined.
YRImageFormat yr_imageFormatFromUTType(const std::optional<std::string>& type);
