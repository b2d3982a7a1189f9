#pragma once
// An immutable bitmap: 8-bit RGBA pixels, straight (not premultiplied) alpha, rows top to
// bottom, with the alpha info of the layout it was made in (a file without alpha, or a
// bitmap context that skips or premultiplies it). Decoding and encoding go through the
// image library. Any thread; shared by std::shared_ptr and never changed after it is made,
// so copies share their pixels. A JPEG's pixels may be decoded only when first read, and a
// reduced decode of them serves a smaller drawing (see atLeast).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

// CGImageAlphaInfo, as the platform numbers it.
enum class CGImageAlphaInfo : uint32_t {
  None = 0, PremultipliedLast = 1, PremultipliedFirst = 2, Last = 3, First = 4, NoneSkipLast = 5, NoneSkipFirst = 6,
  Only = 7
};

class CGImage {
 public:
  // The most pixels a bitmap may hold (512 MiB of RGBA): pictures and contexts declaring
  // more are refused before any pixel is read or made.
  static constexpr int64_t kMaxPixels = int64_t(1) << 27;

  // Null when the size does not match the pixel count.
  static std::shared_ptr<CGImage> withPixels(int width, int height, std::vector<uint8_t> rgba,
                                             CGImageAlphaInfo alphaInfo = CGImageAlphaInfo::Last);

  // Reads pixels still encoded: at full size (reduction 1) or at 1/2, 1/4 or 1/8 of each
  // side, rounded up, as RGBA rows with their width; nothing when the bytes fail.
  struct Reduced {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  using Reader = std::function<std::optional<Reduced>(int reduction)>;
  // A picture of width x height whose pixels `read` decodes when they are first asked for;
  // pixels that then fail to decode read as transparent black.
  static std::shared_ptr<CGImage> withReader(int width, int height, CGImageAlphaInfo alphaInfo, Reader read);

  struct Decoded {
    std::vector<std::shared_ptr<CGImage>> frames;  // one for a still image
    std::vector<double> durations;                 // seconds per frame, for animations
    int exifOrientation = 1;                       // 1..8, as stored in the file
  };
  // Decodes PNG, JPEG, GIF, WebP, TIFF... `allFrames` keeps every frame of an animation.
  // Pictures with more pixels (all frames together) than ResourceLimits allows are refused
  // before their pixels are decoded.
  static std::optional<Decoded> decode(const std::vector<uint8_t>& data, bool allFrames, NSError* error = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }
  CGImageAlphaInfo alphaInfo() const { return alphaInfo_; }
  // Whether the layout keeps an alpha channel (not None, NoneSkipFirst or NoneSkipLast).
  bool hasAlpha() const;
  const std::vector<uint8_t>& pixels() const;
  // RGBA of one pixel; {0,0,0,0} outside.
  std::array<uint8_t, 4> pixelAt(int x, int y) const;

  // The pixels turned upright for an EXIF orientation (1 gives these pixels back).
  std::shared_ptr<const CGImage> upright(int exifOrientation) const;
  // These pixels, shared, labelled with another alpha info.
  std::shared_ptr<CGImage> withAlphaInfo(CGImageAlphaInfo alphaInfo) const;
  // The picture with at least width x height pixels, as cheaply as it can be had: a reduced
  // decode (1/2, 1/4 or 1/8) while its pixels are not decoded yet and one is large enough,
  // else this picture itself.
  std::shared_ptr<const CGImage> atLeast(int width, int height) const;
  std::vector<uint8_t> pngData() const;
  // Quality 0..1; transparent areas become black, as the platform's JPEG writer does.
  std::vector<uint8_t> jpegData(double quality) const;

  CGImage(int width, int height, std::vector<uint8_t> rgba, CGImageAlphaInfo alphaInfo = CGImageAlphaInfo::Last);

  class Pixels;  // the bytes, or what decodes them; private to CGImage.cpp

 private:
  CGImage(int width, int height, std::shared_ptr<const Pixels> pixels, CGImageAlphaInfo alphaInfo);
  int width_ = 0, height_ = 0;
  std::shared_ptr<const Pixels> pixels_;
  CGImageAlphaInfo alphaInfo_ = CGImageAlphaInfo::Last;
};
