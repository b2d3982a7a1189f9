#include "platform/graphics/CGImageThumbnail.h"

#include <algorithm>

#include "platform/foundation/ResourceLimits.h"
#include "platform/graphics/VipsSupport.h"

std::optional<CGImageThumbnail> CGImageCreateThumbnailAtPath(const std::string& path, int maxWidth, int maxHeight) {
  // One descriptor we opened and checked serves both reads: by name, libvips would parse
  // "[...]" as load options and wait on a fifo.
  VipsSourceRef file;
  if (!vipsSourceOfFile(path, file)) return std::nullopt;
  VipsRef header;
  header.image = vips_image_new_from_source(file.source, "", nullptr);  // the header only
  if (!header.image) {
    vips_error_clear();
    return std::nullopt;
  }
  // Known from the header alone, before any pixel is read.
  if (int64_t(header.image->Xsize) * header.image->Ysize > ResourceLimits::current().picturePixels) return std::nullopt;
  CGImageThumbnail out;
  int orientation = 1;
  if (vips_image_get_typeof(header.image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(header.image, VIPS_META_ORIENTATION, &orientation) == 0 && orientation >= 1 && orientation <= 8)
    out.exifOrientation = orientation;
  VipsRef small;
  std::unique_lock programs = vipsProgramsLock();
  if (vips_thumbnail_source(file.source, small.out(), std::max(1, maxWidth), "height", std::max(1, maxHeight), "size",
                            VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  programs.unlock();  // the pixels are read without it
  std::vector<uint8_t> pixels;
  if (!vipsRGBAPixels(small.image, pixels)) {
    vips_error_clear();
    return std::nullopt;
  }
  const bool alpha = vips_image_hasalpha(small.image);
  out.image = CGImage::withPixels(small.image->Xsize, small.image->Ysize, std::move(pixels),
                                  alpha ? CGImageAlphaInfo::Last : CGImageAlphaInfo::NoneSkipLast);
  if (!out.image) return std::nullopt;
  return out;
}
