#pragma once
// Private to the core's picture helpers: what a VNImage holds, the graphics layer's lazy
// picture, whose decode scales straight from the file's bytes while it can.
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/media/VNImage.h"
#include "platform/graphics/LazyImage.h"

struct VNImage::Impl {
  explicit Impl(LazyImage image) : image(std::move(image)) {}
  const LazyImage image;
};

// A VNImage of `image`.
inline VNImage vn_imageOf(LazyImage image) { return VNImage(std::make_shared<const VNImage::Impl>(std::move(image))); }
inline std::optional<VNImage> vn_imageOf(std::optional<LazyImage> image) {
  if (!image) return std::nullopt;
  return vn_imageOf(std::move(*image));
}
