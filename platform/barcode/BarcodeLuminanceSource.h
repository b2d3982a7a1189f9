#pragma once
// The grey levels a reader sees: one byte per pixel (0 black, 255 white), rows top to
// bottom, made from an image or a camera's BGRA pixel buffer. Immutable once made; any thread.
#include <cstdint>
#include <memory>
#include <vector>

class CGImage;

class BarcodeLuminanceSource {
 public:
  // Transparent pixels count as white, as over a white page.
  static std::shared_ptr<BarcodeLuminanceSource> fromImage(const CGImage& image);
  // Four bytes per pixel, blue first; `bytesPerRow` at least 4 times the width. Null when
  // the buffer is smaller than the size says.
  static std::shared_ptr<BarcodeLuminanceSource> fromBGRA(const uint8_t* data, size_t size, int width, int height,
                                                          int bytesPerRow);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& matrix() const { return luminance_; }
  // Dark for light and light for dark.
  std::shared_ptr<BarcodeLuminanceSource> invert() const;
  // The grey levels as an opaque image.
  std::shared_ptr<CGImage> image() const;

  BarcodeLuminanceSource(int width, int height, std::vector<uint8_t> luminance)
      : width_(width), height_(height), luminance_(std::move(luminance)) {}

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> luminance_;
};

// Grey images of one byte per pixel as opaque RGBA bitmaps.
std::shared_ptr<CGImage> BarcodeGreyImage(int width, int height, const std::vector<uint8_t>& grey);
