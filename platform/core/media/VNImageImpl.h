#pragma once
// Private to the core's picture helpers: what a VNImage holds. Not for other folders, as it
// brings in libvips.
#include <vips/vips.h>

#include <memory>
#include <vector>

#include "platform/core/media/VNImage.h"

struct VNImage::Impl {
  // Takes over one reference to `image`.
  Impl(VipsImage* image, std::shared_ptr<const std::vector<uint8_t>> source, bool upright)
      : image(image), source(std::move(source)), upright(upright) {}
  ~Impl() { g_object_unref(image); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  VipsImage* const image;
  // The file's bytes while `image` is still their decode, at full size or scaled (turned
  // upright when `upright`), so scaling can decode straight at the final size.
  const std::shared_ptr<const std::vector<uint8_t>> source;
  const bool upright;
};

// Whether a loaded (header-only) picture is within ResourceLimits' pixels, so decoding it
// stays bounded.
bool vn_withinPixelLimit(const VipsImage* image);
// Starts libvips once per process.
void vn_vipsStart();
// A VNImage of `image` (taking over its reference).
VNImage vn_imageOf(VipsImage* image, std::shared_ptr<const std::vector<uint8_t>> source = nullptr, bool upright = false);
