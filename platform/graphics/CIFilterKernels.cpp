/*
 * The pixel work behind the filters, in two families. Colour filters rewrite the image's own
 * bitmap, through a table when each channel stands alone and through a per-pixel function when
 * channels mix, and leave alpha untouched. Blur and pixellation depend on position, so they first
 * render the image over whole units and return a new bitmap whose transform is just a move to that
 * area's origin. Results go to new buffers, and the input image is not changed.
 */
#include "platform/graphics/CIFilterKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/VipsSupport.h"

namespace {

// Rounded half up and clamped, inline: a library call per channel was most of a filter's cost.
inline uint8_t toByte(double v) {
  // 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, which is capped at 255. The comparison
  // with zero also sends NaN to 0, so the cast never sees a value outside the byte range.
  const double x = v * 255 + 0.5;
  return x >= 255 ? 255 : x > 0 ? uint8_t(x) : 0;
}

// Colour work changes pixels, never placement: the bitmap keeps its transform and clip. Each
// pixel is read from the input and written once to the output.
template <class PerPixel>
std::shared_ptr<CIImage> mapPixels(const CIImage& image, const PerPixel& perPixel) {
  const auto& in = image.bitmap()->pixels();
  auto px = newPixelBuffer(in.size());
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    // All four bytes are copied first, so the function can work in place and alpha is kept without
    // its having to handle it.
    std::memcpy(&px[i], &in[i], 4);
    perPixel(&px[i]);
  }
  auto bitmap = CGImage::withPixels(image.bitmap()->width(), image.bitmap()->height(), std::move(px));
  return CIImage::imageWithBitmap(std::move(bitmap), image.transform(), image.clip());
}

// For curves that treat red, green and blue alike and separately: one lookup per channel, with
// alpha copied across.
std::shared_ptr<CIImage> mapChannels(const CIImage& image, const std::array<uint8_t, 256>& table) {
  const auto& in = image.bitmap()->pixels();
  auto px = newPixelBuffer(in.size());
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    px[i] = table[in[i]], px[i + 1] = table[in[i + 1]], px[i + 2] = table[in[i + 2]], px[i + 3] = in[i + 3];
  auto bitmap = CGImage::withPixels(image.bitmap()->width(), image.bitmap()->height(), std::move(px));
  return CIImage::imageWithBitmap(std::move(bitmap), image.transform(), image.clip());
}

// The curve runs 256 times in total, once for each possible byte, so even a costly power function
// adds nothing per pixel.
std::array<uint8_t, 256> tableOf(const std::function<double(double)>& curve) {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = toByte(curve(v / 255.0));
  return table;
}

// Rec. 709 luma weights, as the platform's colour filters use.
constexpr double kLumaR = 0.2126, kLumaG = 0.7152, kLumaB = 0.0722;

CIColorMatrix grey(double contrast, double lift) {
  const double k = contrast;
  // The offset makes contrast turn about mid-grey. With contrast 1.3 and no lift it is -0.15, so
  // brightness 0.5 stays 0.5 while 0.8 becomes 1.04 - 0.15 = 0.89.
  const double o = lift + 0.5 * (1 - contrast);
  return {k * kLumaR, k * kLumaG, k * kLumaB, o, k * kLumaR, k * kLumaG, k * kLumaB, o,
          k * kLumaR, k * kLumaG, k * kLumaB, o};
}

// Saturation s, contrast k about mid-grey, then per-channel gains and offsets.
CIColorMatrix tone(double s, double k, std::array<double, 3> gain, std::array<double, 3> offset) {
  CIColorMatrix m{};
  const double luma[3] = {kLumaR, kLumaG, kLumaB};
  for (int r = 0; r < 3; ++r) {
    // The luma weights add up to 1, so saturation moves colours towards or away from their grey
    // but leaves greys alone. At s = 0 each row is pure luma, and at s = 1 each channel stands
    // alone.
    for (int c = 0; c < 3; ++c) m[r * 4 + c] = gain[r] * k * ((1 - s) * luma[c] + (r == c ? s : 0));
    // The gain scales the contrast's offset too, but not the final one. For "Fade", a grey of 0.5
    // becomes 0.8 * 0.5 + 0.1 + 0.06 = 0.56.
    m[r * 4 + 3] = gain[r] * 0.5 * (1 - k) + offset[r];
  }
  return m;
}

const std::map<std::string, CIColorMatrix>& photoEffects() {
  static const std::map<std::string, CIColorMatrix> effects = {
      {"Chrome", tone(1.25, 1.1, {1, 1, 1}, {0, 0, 0})},
      {"Fade", tone(0.7, 0.8, {1, 1, 1}, {0.06, 0.06, 0.06})},
      {"Instant", tone(0.85, 1.0, {1.05, 1.0, 0.9}, {0.02, 0.02, 0.04})},
      {"Mono", grey(1.0, 0)},
      {"Noir", grey(1.3, 0)},
      {"Process", tone(1.0, 1.1, {0.92, 1.0, 1.08}, {0, 0, 0.02})},
      {"Tonal", grey(0.9, 0.02)},
      {"Transfer", tone(1.1, 1.0, {1.08, 1.0, 0.92}, {0.02, 0.01, 0})},
  };
  return effects;
}

}  // namespace

std::shared_ptr<CIImage> CIApplyColorMatrix(const CIImage& image, const CIColorMatrix& m) {
  // Each coefficient times each byte value, once per image rather than per pixel.
  std::array<std::array<double, 256>, 9> share{};
  // The matrix has three rows of four, the last entry of each being an offset. Only the nine
  // factors go in the table, which is why its rows are three apart and the matrix's four; the
  // offsets are added once per pixel below.
  for (int v = 0; v < 256; ++v)
    for (int row = 0; row < 3; ++row)
      for (int k = 0; k < 3; ++k) share[size_t(3 * row + k)][size_t(v)] = m[size_t(4 * row + k)] * (v / 255.0);
  return mapPixels(image, [&](uint8_t* p) {
    // The three inputs are copied out before anything is written, because each output channel
    // needs all of the original values.
    const uint8_t r = p[0], g = p[1], b = p[2];
    p[0] = toByte(share[0][r] + share[1][g] + share[2][b] + m[3]);
    p[1] = toByte(share[3][r] + share[4][g] + share[5][b] + m[7]);
    p[2] = toByte(share[6][r] + share[7][g] + share[8][b] + m[11]);
  });
}

std::shared_ptr<CIImage> CIApplyInvert(const CIImage& image) {
  static const auto table = tableOf([](double v) { return 1 - v; });
  return mapChannels(image, table);
}

std::shared_ptr<CIImage> CIApplyLinearToSRGB(const CIImage& image) {
  // Straight near black and a power curve above, meeting at about 0.04045. Byte 128 becomes 188.
  static const auto table =
      tableOf([](double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; });
  return mapChannels(image, table);
}

std::shared_ptr<CIImage> CIApplySRGBToLinear(const CIImage& image) {
  // The inverse of the curve above, but in bytes the round trip loses dark steps: 188 returns to
  // 128, while bytes 0 to 6 all become 0.
  static const auto table = tableOf([](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); });
  return mapChannels(image, table);
}

std::shared_ptr<CIImage> CIApplyMonochrome(const CIImage& image, const CIVector& color, double intensity) {
  const double cr = color.X(), cg = color.Y(), cb = color.Z();
  // The floor avoids a division by zero for black. The factor k then grows large but is multiplied
  // by zero channels, so the tint is still black.
  const double colorLuma = std::max(kLumaR * cr + kLumaG * cg + kLumaB * cb, 1e-6);
  // Each pixel takes the colour at its own brightness, mixed with itself by the intensity.
  return mapPixels(image, [&](uint8_t* p) {
    const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
    // At full intensity the result has the pixel's own luma, except where a channel is clamped.
    // With the colour (0.6, 0.45, 0.3), white gives k of about 2.12 and the bytes 255, 244 and
    // 162, red having been cut from 1.27.
    const double k = (kLumaR * r + kLumaG * g + kLumaB * b) / colorLuma;
    p[0] = toByte((1 - intensity) * r + intensity * k * cr);
    p[1] = toByte((1 - intensity) * g + intensity * k * cg);
    p[2] = toByte((1 - intensity) * b + intensity * k * cb);
  });
}

std::shared_ptr<CIImage> CIApplyPhotoEffect(const CIImage& image, const char* effect) {
  auto found = photoEffects().find(effect);
  // The effect name must match a key of the table exactly; any other gives no image.
  if (found == photoEffects().end()) return nullptr;
  return CIApplyColorMatrix(image, found->second);
}

std::shared_ptr<CIImage> CIApplyGaussianBlur(const CIImage& image, double radius) {
  const CGRect extent = CGRectIntegral(image.extent());
  if (CGRectIsEmpty(extent)) return nullptr;
  // Written as a negation so that NaN is caught along with zero and negative radii. The same
  // bitmap is reused and the edges do not grow.
  if (!(radius > 0)) return CIImage::imageWithBitmap(image.bitmap(), image.transform(), image.clip());
  // The radius is passed to the blur as its standard deviation, and three of those hold nearly all
  // of its weight. A radius of 10 adds 30 on each side, so a 100 by 50 image becomes 160 by 110.
  const int pad = int(std::ceil(3 * radius));
  const CGRect grown = CGRectInset(extent, -pad, -pad);
  auto pixels = image.render(grown);
  if (!pixels) return nullptr;
  initVips();
  VipsRef in, premultiplied, blurred, straight, bytes;
  // The library uses this memory in place, so `pixels` has to stay alive until the result has been
  // read out below.
  in.image = vips_image_new_from_memory(pixels->pixels().data(), pixels->pixels().size(), pixels->width(),
                                        pixels->height(), 4, VIPS_FORMAT_UCHAR);
  std::unique_lock programs = vipsProgramsLock();
  // These calls return 0 on success, and the chain stops at the first failure. Colour is
  // multiplied by alpha before the blur and divided after it, so that transparent pixels do not
  // bleed their colour into visible ones.
  const bool built = in.image && !vips_premultiply(in.image, premultiplied.out(), nullptr) &&
                     !vips_gaussblur(premultiplied.image, blurred.out(), radius, "precision", VIPS_PRECISION_FLOAT, nullptr) &&
                     !vips_unpremultiply(blurred.image, straight.out(), nullptr) &&
                     !vips_cast(straight.image, bytes.out(), VIPS_FORMAT_UCHAR, nullptr);
  programs.unlock();  // the pixels are read without it
  std::vector<uint8_t> out;
  if (!built || !vipsPixels(bytes.image, out)) {
    // The library gathers error messages in a buffer, which is emptied so that they do not turn up
    // in a later report.
    vips_error_clear();
    return nullptr;
  }
  return CIImage::imageWithBitmap(CGImage::withPixels(pixels->width(), pixels->height(), std::move(out)),
                                  CGAffineTransformMakeTranslation(grown.origin.x, grown.origin.y));
}

std::shared_ptr<CIImage> CIApplyPixellate(const CIImage& image, const CIVector& center, double scale) {
  const CGRect extent = CGRectIntegral(image.extent());
  auto pixels = image.render(extent);
  if (!pixels) return nullptr;
  // Cells are at least one unit wide, so an unset scale, read as 0, cannot cause a division by
  // zero.
  const double s = std::max(scale, 1.0);
  const int w = pixels->width(), h = pixels->height();
  const uint8_t* in = pixels->pixels().data();
  std::vector<uint8_t> out(pixels->pixels().size());
  // Cell borders run through the anchor, and floor keeps cells the same size on both sides of it.
  // With anchor 150 and size 8, 153.5 maps to 154 and 149.5 to 146.
  const auto cellMiddle = [&](double v, double anchor) { return anchor + (std::floor((v - anchor) / s) + 0.5) * s; };
  for (int j = 0; j < h; ++j) {
    // Rows are stored from the top while y grows upwards. At height 100 and origin 0, row 0 has
    // its middle at y = 99.5.
    const double y = extent.origin.y + h - j - 0.5;
    // The cell's middle is turned back into a row: with anchor 150 and size 8, y = 99.5 has its
    // middle at 98, which is row 2. A cell cut by the edge can have its middle outside the image,
    // hence the clamp.
    const int row = std::clamp(int(std::floor(extent.origin.y + h - cellMiddle(y, center.Y()))), 0, h - 1);
    for (int i = 0; i < w; ++i) {
      const int col = std::clamp(int(std::floor(cellMiddle(extent.origin.x + i + 0.5, center.X()) - extent.origin.x)), 0, w - 1);
      // A cell takes the single pixel at its middle, not an average. It is read from the input, so
      // cells already written have no effect.
      std::memcpy(&out[(size_t(j) * w + i) * 4], in + (size_t(row) * w + col) * 4, 4);
    }
  }
  return CIImage::imageWithBitmap(CGImage::withPixels(w, h, std::move(out)),
                                  CGAffineTransformMakeTranslation(extent.origin.x, extent.origin.y));
}
