/*
 * Describes a picture from its encoded bytes. imageWithData takes size and orientation from the
 * header LazyImage reads, and the format from imageFormatOf, which looks at signature bytes alone
 * and so also works on data that has no readable header.
 */
#include "plugins/core/file/ImageInfo.h"

#include <cstring>

#include "platform/graphics/LazyImage.h"

namespace {
bool bytesAt(const std::vector<uint8_t>& data, size_t offset, const char* text) {
  size_t n = std::strlen(text);
  // The length is checked first, so short data is a mismatch and is not read past its end.
  return data.size() >= offset + n && std::memcmp(data.data() + offset, text, n) == 0;
}
}  // namespace

std::optional<ImageInfo> ImageInfo::imageWithData(const std::vector<uint8_t>& data) {
  const auto header = LazyImage::readHeader(data);
  if (!header) return std::nullopt;
  ImageInfo info;
  info.exifOrientation = header->orientation;
  // Orientations 5 to 8 include a quarter turn: a 4000 x 3000 picture with orientation 6 is
  // reported as 3000 x 4000.
  const bool turned = info.exifOrientation >= 5;
  info.width = static_cast<double>(turned ? header->height : header->width);
  info.height = static_cast<double>(turned ? header->width : header->height);
  info.format = imageFormatOf(data);
  return info;
}

int64_t ImageInfo::imageFormatOf(const std::vector<uint8_t>& data) {
  if (data.empty()) return -1;
  // For these formats the first byte alone decides.
  switch (data[0]) {
    case 0xFF: return 0;
    case 0x89: return 1;
    case 'G': return 2;
    case 'I':
    case 'M': return 3;
    default: break;
  }
  // Bytes 4 to 7 of a RIFF file hold its length, so they are skipped.
  if (bytesAt(data, 0, "RIFF") && bytesAt(data, 8, "WEBP")) return 4;
  // The first four bytes are the box size, which varies, so the comparison starts at offset 4.
  for (const char* brand : {"ftypheic", "ftypheix", "ftyphevc", "ftyphevx"})
    if (bytesAt(data, 4, brand)) return 5;
  for (const char* brand : {"ftypmif1", "ftypmsf1"})
    if (bytesAt(data, 4, brand)) return 6;
  return -1;
}

std::string ImageInfo::imageFormatStr(int64_t format) {
  static const char* names[] = {"jpeg", "png", "gif", "tiff", "webp", "heic", "heif"};
  // The names stand in the order of the format codes, and the range check keeps -1 out of the
  // table.
  return format >= 0 && format <= 6 ? names[format] : "unknown";
}

std::string ImageInfo::imageOrientationToString(int exifOrientation) {
  switch (exifOrientation) {
    case 2: return "up-mirrored";
    case 3: return "down";
    case 4: return "down-mirrored";
    case 5: return "left-mirrored";
    case 6: return "right";
    case 7: return "right-mirrored";
    case 8: return "left";
    default: return "up";
  }
}
