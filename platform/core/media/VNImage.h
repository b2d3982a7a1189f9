#pragma once
// A decoded picture of the core's image helpers: its pixels, its size in pixels (the scale
// is 1, so also in points) and the orientation its file records. A value: copies share the
// pixels, which never change, so any thread may use one. Decoding is lazy: pixels are read
// from the file's bytes when first needed.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class VNImage {
 public:
  // The picture in `data` (JPEG, PNG, GIF's first frame, WebP, TIFF...); empty when none, or
  // when it has more pixels than ResourceLimits allows (known from its header alone).
  static std::optional<VNImage> imageWithData(const std::vector<uint8_t>& data);

  int64_t width() const;
  int64_t height() const;
  // The file's orientation tag, 1 (up) to 8; 1 when it has none.
  int orientation() const;
  bool hasAlpha() const;

  // The pixels as 8-bit RGBA rows, for tests and drawing.
  std::vector<uint8_t> rgbaPixels() const;

  struct Impl;  // holds the libvips image
  explicit VNImage(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  const Impl& impl() const { return *impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};
