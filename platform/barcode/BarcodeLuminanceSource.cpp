/*
 * Reduces colour pixels to one grey byte each and packs the rows without padding, so pixel (x, y)
 * sits at y * width + x. Both factories share one weighting; images are first blended over white,
 * while the alpha byte of camera buffers is ignored. Inverting makes a new source and leaves the
 * old one as it was.
 */
#include "platform/barcode/BarcodeLuminanceSource.h"

#include "platform/graphics/CGImage.h"

namespace {
// The broadcast weights .299, .587 and .114, in tenths of a thousand and rounded.
uint8_t luminance(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 1024, so the shift by 10 divides by their sum and white stays 255; 0x200
  // rounds to nearest. Pure red gives (306 * 255 + 512) >> 10 = 76.
  return static_cast<uint8_t>((306 * r + 601 * g + 117 * b + 0x200) >> 10);
}
}  // namespace

std::shared_ptr<BarcodeLuminanceSource> BarcodeLuminanceSource::fromImage(const CGImage& image) {
  const auto& rgba = image.pixels();
  std::vector<uint8_t> grey(static_cast<size_t>(image.width()) * image.height());
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    unsigned a = p[3];
    // Blending would return opaque colours unchanged, so this is a shortcut.
    if (a == 255) {
      grey[i] = luminance(p[0], p[1], p[2]);
      continue;
    }
    // Laid over white: c * a + 255 * (1 - a).
    auto over = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    // Black at alpha 128 becomes (255 * 127 + 127) / 255 = 127 in each channel.
    grey[i] = luminance(over(p[0]), over(p[1]), over(p[2]));
  }
  return std::make_shared<BarcodeLuminanceSource>(image.width(), image.height(), std::move(grey));
}

std::shared_ptr<BarcodeLuminanceSource> BarcodeLuminanceSource::fromBGRA(const uint8_t* data, size_t size, int width,
                                                                        int height, int bytesPerRow) {
  if (!data || width <= 0 || height <= 0 || bytesPerRow < 4 * width) return nullptr;
  // The last row may come without its padding: 2 x 2 pixels in rows of 12 bytes need 12 + 8 = 20
  // bytes.
  if (size < static_cast<size_t>(bytesPerRow) * (height - 1) + 4 * static_cast<size_t>(width)) return nullptr;
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * bytesPerRow;
    for (int x = 0; x < width; ++x) grey[static_cast<size_t>(y) * width + x] = luminance(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
  return std::make_shared<BarcodeLuminanceSource>(width, height, std::move(grey));
}

std::shared_ptr<BarcodeLuminanceSource> BarcodeLuminanceSource::invert() const {
  std::vector<uint8_t> inverted(luminance_.size());
  for (size_t i = 0; i < inverted.size(); ++i) inverted[i] = static_cast<uint8_t>(255 - luminance_[i]);
  return std::make_shared<BarcodeLuminanceSource>(width_, height_, std::move(inverted));
}

std::shared_ptr<CGImage> BarcodeLuminanceSource::image() const { return BarcodeGreyImage(width_, height_, luminance_); }

std::shared_ptr<CGImage> BarcodeGreyImage(int width, int height, const std::vector<uint8_t>& grey) {
  std::vector<uint8_t> rgba(grey.size() * 4);
  for (size_t i = 0; i < grey.size(); ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey[i];
    rgba[i * 4 + 3] = 255;
  }
  return CGImage::withPixels(width, height, std::move(rgba));
}
