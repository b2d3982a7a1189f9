#pragma once
// An image source over encoded bytes (the platform's Image I/O source): the container's
// type, its frame count, each frame's properties and each frame decoded on demand. The
// header is read when the source is made; frames are decoded when asked for. Any thread;
// the source keeps its own copy of the bytes, shared with the frames still to decode.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"

// The properties of one frame that callers read.
struct CGImageProperties {
  int pixelWidth = 0, pixelHeight = 0;
  bool hasAlpha = false;
  std::optional<int> orientation;  // the EXIF orientation stored with the picture, 1..8
  // GIF frames: the delay as stored, and as the platform reads it (a delay of 10 ms or less
  // counts as 0.1 s, as browsers do), in seconds.
  std::optional<double> gifUnclampedDelayTime;
  std::optional<double> gifDelayTime;
  // Frames of any animated format: the delay as the platform reads it, in seconds.
  std::optional<double> delayTime;
};

class CGImageSource {
 public:
  // Type identifier of the container ("public.jpeg", "com.compuserve.gif", ...).
  const std::string& type() const { return type_; }
  size_t count() const { return count_; }
  std::optional<CGImageProperties> propertiesAtIndex(size_t index) const;
  // Null for an index past the end or a frame that does not decode. A JPEG's pixels are
  // decoded when first read (CGImage::withReader), which lets a smaller drawing of it read
  // a reduced decode instead; a JPEG body that fails then reads as transparent black.
  std::shared_ptr<CGImage> createImageAtIndex(size_t index, NSError* error = nullptr) const;
  // The frame turned upright for its EXIF orientation and resampled to exactly width x height
  // pixels (0 x 0: its own upright size), read at a smaller size where the format allows (a
  // JPEG decodes at a half, a quarter or an eighth), decoded before it answers. Null as
  // createImageAtIndex, for a size that is not positive, or for pixels that do not decode.
  std::shared_ptr<const CGImage> createUprightImageAtIndex(size_t index, int width = 0, int height = 0,
                                                           NSError* error = nullptr) const;
  // The frame upright as createUprightImageAtIndex gives it, encoded as the JPEG that
  // picture's jpegData(quality) is, streamed from the decoder to the encoder with no bitmap
  // between. Empty (with the error) where createUprightImageAtIndex answers null.
  std::vector<uint8_t> uprightJPEGDataAtIndex(size_t index, double quality, NSError* error = nullptr) const;
  // Every frame in order, decoded in one pass; empty when decoding fails.
  std::vector<std::shared_ptr<CGImage>> createAllImages(NSError* error = nullptr) const;

  CGImageSource(std::vector<uint8_t> data, std::string loader, std::string type, size_t count,
                std::vector<CGImageProperties> frames);

 private:
  const std::shared_ptr<const std::vector<uint8_t>> data_;
  const std::string loader_;
  const std::string type_;
  const size_t count_ = 0;
  const std::vector<CGImageProperties> frames_;
};

// Null for bytes that are not a picture the image library reads.
std::shared_ptr<CGImageSource> CGImageSourceCreateWithData(const std::vector<uint8_t>& data, NSError* error = nullptr);

// What the header of a picture file tells, read without decoding any pixel.
struct CGImageFileHeader {
  std::string type;  // as CGImageSource::type
  size_t count = 1;  // frames
  CGImageProperties properties;  // the first frame's
};
// Nothing for a file that is not a picture the image library reads.
std::optional<CGImageFileHeader> CGImageSourceCopyHeaderAtPath(const std::string& path);
