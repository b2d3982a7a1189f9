/*
 * Keeps an image as rows of four-byte RGBA pixels, either given outright or decoded by a reader on
 * first use. Copies of an image share one Pixels object, so a decode made through one serves them
 * all. Until then atLeast can use a reduced decode instead, while pixelAt, upright with a real
 * turn, and the encoders go through pixels() and force the full one. Encoded files come in through
 * decode and the image source, and go out through libvips.
 */
#include "platform/graphics/CGImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/VipsSupport.h"

// The pixel store shared between image copies. Its bytes are filled at most once and do not change
// afterwards, so the reference from bytes() stays valid as long as the store lives. Pixels given
// at construction start as done, and the reader is not needed.
class CGImage::Pixels {
 public:
  explicit Pixels(std::vector<uint8_t> rgba) : bytes_(std::move(rgba)), done_(true) {}
  Pixels(size_t size, Reader read) : size_(size), read_(std::move(read)) {}

  const std::vector<uint8_t>& bytes() const {
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // filled bytes. Threads arriving earlier meet in call_once, where one decodes and the others
    // wait.
    if (!done_.load(std::memory_order_acquire)) {
      std::call_once(once_, [this] {
        auto full = read_(1);
        // A failed decode, or one of the wrong size, is replaced by a buffer of the expected size,
        // so offsets worked out from width and height still fit. The failure is kept, not retried.
        if (full && full->rgba.size() == size_) bytes_ = std::move(full->rgba);
        else bytes_ = newPixelBuffer(size_);
        done_.store(true, std::memory_order_release);
      });
    }
    return bytes_;
  }
  // Whether the pixels are still to be decoded, so a reduced decode can stand in for them.
  bool pending() const { return !done_.load(std::memory_order_acquire); }
  // The result is not stored: the store stays pending, and another call decodes again.
  std::optional<Reduced> reduced(int reduction) const { return read_ ? read_(reduction) : std::nullopt; }

 private:
  size_t size_ = 0;
  Reader read_;
  mutable std::once_flag once_;
  mutable std::vector<uint8_t> bytes_;
  mutable std::atomic<bool> done_{false};
};

CGImage::CGImage(int width, int height, std::vector<uint8_t> rgba, CGImageAlphaInfo alphaInfo)
    : width_(width), height_(height), pixels_(std::make_shared<const Pixels>(std::move(rgba))), alphaInfo_(alphaInfo) {}

CGImage::CGImage(int width, int height, std::shared_ptr<const Pixels> pixels, CGImageAlphaInfo alphaInfo)
    : width_(width), height_(height), pixels_(std::move(pixels)), alphaInfo_(alphaInfo) {}

std::shared_ptr<CGImage> CGImage::withPixels(int width, int height, std::vector<uint8_t> rgba, CGImageAlphaInfo alphaInfo) {
  // The cast comes first so that the product is not computed in int: 30000 x 30000 x 4 is 3.6
  // billion, past the int range.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return nullptr;
  return std::make_shared<CGImage>(width, height, std::move(rgba), alphaInfo);
}

std::shared_ptr<CGImage> CGImage::withReader(int width, int height, CGImageAlphaInfo alphaInfo, Reader read) {
  if (width <= 0 || height <= 0 || !read) return nullptr;
  auto pixels = std::make_shared<const Pixels>(size_t(width) * height * 4, std::move(read));
  return std::shared_ptr<CGImage>(new CGImage(width, height, std::move(pixels), alphaInfo));
}

const std::vector<uint8_t>& CGImage::pixels() const { return pixels_->bytes(); }

std::shared_ptr<const CGImage> CGImage::atLeast(int width, int height) const {
  auto self = std::make_shared<const CGImage>(*this);
  if (!pixels_->pending()) return self;
  // Starts at an eighth and halves the reduction until both sides, rounded up, are large enough.
  // For 4000 x 3000 and a wish of 600 x 400, 8 gives 500 x 375, too small, and 4 gives 1000 x 750,
  // which is used. A wish larger than half the image ends at 1, the image itself.
  int reduction = 8;
  const auto reducedSide = [&](int side) { return (side + reduction - 1) / reduction; };
  while (reduction > 1 && (reducedSide(width_) < width || reducedSide(height_) < height)) reduction /= 2;
  if (reduction == 1) return self;
  auto reduced = pixels_->reduced(reduction);
  // The reader states its own size, which must match its bytes; otherwise the full image is
  // returned, still undecoded.
  if (!reduced || reduced->width <= 0 || reduced->height <= 0 ||
      reduced->rgba.size() != size_t(reduced->width) * reduced->height * 4)
    return self;
  return std::make_shared<const CGImage>(reduced->width, reduced->height, std::move(reduced->rgba), alphaInfo_);
}

bool CGImage::hasAlpha() const {
  return alphaInfo_ != CGImageAlphaInfo::None && alphaInfo_ != CGImageAlphaInfo::NoneSkipFirst &&
         alphaInfo_ != CGImageAlphaInfo::NoneSkipLast;
}

std::optional<CGImage::Decoded> CGImage::decode(const std::vector<uint8_t>& data, bool allFrames, NSError* error) {
  auto source = CGImageSourceCreateWithData(data, error);
  if (!source) return std::nullopt;
  Decoded out;
  // Only these two types are read as animations; any other type gives its first image alone.
  const bool animation = source->type() == "com.compuserve.gif" || source->type() == "public.webp";
  if (allFrames && animation) {
    out.frames = source->createAllImages(error);
  } else if (auto first = source->createImageAtIndex(0, error)) {
    out.frames.push_back(first);
  }
  if (out.frames.empty()) return std::nullopt;
  const auto first = source->propertiesAtIndex(0);
  out.exifOrientation = first && first->orientation ? *first->orientation : 1;
  for (size_t i = 0; i < out.frames.size(); ++i) {
    const auto p = source->propertiesAtIndex(i);
    // Durations run parallel to the frames: 0 for a single image, 0.1 for an animation frame that
    // states no delay.
    out.durations.push_back(out.frames.size() > 1 ? (p && p->delayTime ? *p->delayTime : 0.1) : 0);
  }
  return out;
}

std::array<uint8_t, 4> CGImage::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels()[(size_t(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<const CGImage> CGImage::upright(int exifOrientation) const {
  // Values outside 2 to 8 count as upright, and the copy shares the pixels without decoding them.
  if (exifOrientation <= 1 || exifOrientation > 8) return std::make_shared<const CGImage>(*this);
  const int w = width_, h = height_;
  const bool swap = exifOrientation >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  const uint8_t* in = pixels().data();
  auto out = newPixelBuffer(pixels().size());
  // In tiles, so that a quarter turn reads and writes memory that stays in the cache.
  constexpr int kTile = 64;
  for (int ty = 0; ty < oh; ty += kTile)
    for (int tx = 0; tx < ow; tx += kTile)
      for (int y = ty; y < std::min(ty + kTile, oh); ++y)
        for (int x = tx; x < std::min(tx + kTile, ow); ++x) {
          int sx = x, sy = y;  // source pixel for output (x, y)
          // Worked for 6 with a 3 x 2 source and a 2 x 3 output: output (1, 0) reads source (0,
          // 0), so the top-left pixel lands top right, a clockwise quarter turn.
          switch (exifOrientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
          }
          std::memcpy(&out[(size_t(y) * ow + x) * 4], in + (size_t(sy) * w + sx) * 4, 4);
        }
  return std::make_shared<const CGImage>(ow, oh, std::move(out), alphaInfo_);
}

std::shared_ptr<CGImage> CGImage::withAlphaInfo(CGImageAlphaInfo alphaInfo) const {
  auto out = std::make_shared<CGImage>(*this);
  // Only the label changes; the bytes stay shared and are not converted.
  out->alphaInfo_ = alphaInfo;
  return out;
}

namespace {
std::vector<uint8_t> encode(const CGImage& image, bool png, double quality) {
  initVips();
  VipsRef in;
  // libvips does not copy this memory, so the image's pixels must outlive the vips image, as they
  // do within this call.
  in.image = vips_image_new_from_memory(image.pixels().data(), image.pixels().size(), image.width(), image.height(), 4,
                                        VIPS_FORMAT_UCHAR);
  if (!in.image) return {};
  if (!png) return vipsJPEGData(in.image, quality);
  void* buffer = nullptr;
  size_t size = 0;
  if (vips_pngsave_buffer(in.image, &buffer, &size, nullptr) != 0 || !buffer) {
    vips_error_clear();
    return {};
  }
  // The buffer was allocated by libvips, so it is copied out and then released with g_free.
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}
}  // namespace

std::vector<uint8_t> CGImage::pngData() const { return encode(*this, true, 1); }

std::vector<uint8_t> CGImage::jpegData(double quality) const { return encode(*this, false, quality); }
