#include "platform/graphics/CGImageScaling.h"

#include "platform/graphics/VipsSupport.h"

std::shared_ptr<CGImage> CGImageCreateScaled(const CGImage& image, int width, int height) {
  if (width <= 0 || height <= 0 || image.width() <= 0 || image.height() <= 0) return nullptr;
  if (width == image.width() && height == image.height()) return std::make_shared<CGImage>(image);
  initVips();
  VipsRef in, premultiplied, resized, straight, exact, bytes;
  in.image = vips_image_new_from_memory(image.pixels().data(), image.pixels().size(), image.width(),
                                        image.height(), 4, VIPS_FORMAT_UCHAR);
  if (!in.image) return nullptr;
  const double hscale = double(width) / image.width(), vscale = double(height) / image.height();
  bool opaque = true;
  const auto& pixels = image.pixels();
  for (size_t i = 3; opaque && i < pixels.size(); i += 4) opaque = pixels[i] == 255;
  // Colours with transparency are resampled premultiplied, so clear pixels do not bleed into
  // their neighbours; opaque ones (photos) need not be.
  std::unique_lock programs = vipsProgramsLock();
  const bool failed =
      opaque ? vips_resize(in.image, straight.out(), hscale, "vscale", vscale, nullptr)
             : vips_premultiply(in.image, premultiplied.out(), nullptr) ||
                   vips_resize(premultiplied.image, resized.out(), hscale, "vscale", vscale, nullptr) ||
                   vips_unpremultiply(resized.image, straight.out(), nullptr);
  if (failed) {
    vips_error_clear();
    return nullptr;
  }
  // Rounding can leave the result a pixel short or over: copy the edge out, or cut it.
  if (vips_embed(straight.image, exact.out(), 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr) ||
      vips_cast(exact.image, bytes.out(), VIPS_FORMAT_UCHAR, nullptr)) {
    vips_error_clear();
    return nullptr;
  }
  programs.unlock();  // the pixels are read without it
  std::vector<uint8_t> out;
  if (!vipsPixels(bytes.image, out)) {
    vips_error_clear();
    return nullptr;
  }
  return CGImage::withPixels(width, height, std::move(out), image.alphaInfo());
}

