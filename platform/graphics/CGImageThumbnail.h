#pragma once
// Decoding a picture file at a smaller size: the image library shrinks while it loads (a
// JPEG decodes at a fraction of its size), so a grid thumbnail of a 12-megapixel photo never
// holds the full bitmap. Pixels stay as stored; the EXIF orientation is answered beside them.
// Pure function; any thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/CGImage.h"

struct CGImageThumbnail {
  std::shared_ptr<CGImage> image;
  int exifOrientation = 1;
};

// The picture within maxWidth x maxHeight pixels as stored (never enlarged, aspect kept);
// nothing for a file that is not a picture or declares too many pixels.
std::optional<CGImageThumbnail> CGImageCreateThumbnailAtPath(const std::string& path, int maxWidth, int maxHeight);
