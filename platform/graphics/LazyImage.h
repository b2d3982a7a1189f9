#pragma once
// A picture decoded lazily by the image library, for helpers that scale, turn, cut and
// encode whole files fast: it is made from the file's header alone, its pixels are read only
// when an operation or an encoder needs them, and while it is still the file's own decode a
// scale reads the file straight at the smaller size (shrink-on-load). A value: copies share
// the picture, which never changes, so any thread may use one.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class LazyImage {
 public:
  // What a file's header says, read without decoding a pixel.
  struct Header {
    int64_t width = 0, height = 0;  // pixels as stored
    int orientation = 1;            // the EXIF orientation tag, 1 (up) to 8; 1 when it has none
    bool hasAlpha = false;
  };
  // Nullopt when the bytes are no picture the library reads. Keeps no copy of them.
  static std::optional<Header> readHeader(const std::vector<uint8_t>& data);

  // The picture in `data` (JPEG, PNG, GIF's first frame, WebP, TIFF...) at full size; nullopt
  // when there is none, or when its header declares more pixels than ResourceLimits allows.
  static std::optional<LazyImage> withData(const std::vector<uint8_t>& data);
  // The same, decoded straight to `width` pixels wide (never enlarged), keeping the aspect
  // ratio and the orientation tag (not applied).
  static std::optional<LazyImage> thumbnailWithData(const std::vector<uint8_t>& data, int width);

  int64_t width() const;
  int64_t height() const;
  // The orientation tag, 1 (up) to 8; 1 when it has none or it was applied.
  int orientation() const;
  bool hasAlpha() const;

  // The picture with its orientation tag applied to the pixels; this picture itself when it
  // is already up or the library fails.
  LazyImage upright() const;
  // The whole picture at exactly `width` x `height` pixels (each at least 1); this picture
  // itself at its own size.
  std::optional<LazyImage> scaled(int width, int height) const;
  // The picture turned clockwise by 1, 2 or 3 quarter turns.
  std::optional<LazyImage> rotated(int quarterTurns) const;
  // The pixels of the rectangle, which must lie inside the picture.
  std::optional<LazyImage> cropped(int x, int y, int width, int height) const;

  // The pixels as 8-bit RGBA rows; empty when the library fails.
  std::vector<uint8_t> rgbaPixels() const;
  std::optional<std::vector<uint8_t>> pngData() const;
  // `quality` from 0 (smallest) to 1 (best). Transparent parts turn white.
  std::optional<std::vector<uint8_t>> jpegData(double quality) const;

  struct Impl;  // the library's image and the bytes it reads; private to LazyImage.cpp

 private:
  explicit LazyImage(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};
