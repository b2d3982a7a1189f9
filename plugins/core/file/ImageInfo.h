#pragma once
// What the file plugin reports of a picture: its size as shown (the orientation applied),
// its orientation, and its format from the leading bytes. Decodes only the header. Pure
// functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ImageInfo {
  double width = 0, height = 0;  // points, as shown: swapped for the four turned orientations
  int exifOrientation = 1;       // 1 (up) to 8
  int64_t format = -1;           // see imageFormatOf

  // The picture in `data`; nullopt when it is no picture the image library reads.
  static std::optional<ImageInfo> imageWithData(const std::vector<uint8_t>& data);
  // -1 unknown, 0 JPEG, 1 PNG, 2 GIF, 3 TIFF, 4 WebP, 5 HEIC, 6 HEIF.
  static int64_t imageFormatOf(const std::vector<uint8_t>& data);
  // "jpeg", "png", "gif", "tiff", "webp", "heic", "heif"; "unknown" for -1.
  static std::string imageFormatStr(int64_t format);
  // The platform's image orientation names: "up", "down", "left", "right" and their
  // "-mirrored" forms.
  static std::string imageOrientationToString(int exifOrientation);
};
