#pragma once
// The picture-format sniffer the photo editor and the picker share: the format that encoded
// picture bytes name by their first bytes, in the editor's numbering. Stateless; any thread.
#include <cstdint>
#include <vector>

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

// The format the first bytes name; empty bytes (or none) are undefined.
YRImageFormat yr_imageFormatForImageData(const std::vector<uint8_t>& data);
