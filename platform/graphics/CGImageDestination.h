#pragma once
// Writing pictures, as the platform's image destination does: pictures of one type added in
// order with their properties, encoded when finalised into a byte buffer or a file (aside
// first, moved into place when complete). GIF keeps every picture with the loop count and
// per-picture delays; PNG and JPEG hold one, the first. One thread at a time; the caller
// owns it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UTCoreTypes.h"

// The quality a JPEG is written at when the properties name none.
inline constexpr double kCGImageDestinationDefaultJPEGQuality = 0.8;

// The properties callers pass, file-wide or per picture; unset ones take the defaults.
struct CGImageDestinationProperties {
  std::optional<double> lossyCompressionQuality;  // JPEG, 0..1
  std::optional<int64_t> gifLoopCount;            // file-wide: 0 repeats forever; unset: plays once
  std::optional<double> gifDelayTime;             // seconds, stored in hundredths, rounded to the nearest
};

struct CGImageDestination {
  struct Frame {
    std::shared_ptr<const CGImage> image;
    CGImageDestinationProperties properties;
  };
  std::string path;                               // a file destination's path
  std::shared_ptr<std::vector<uint8_t>> data;     // a data destination's buffer
  std::string type;
  size_t count = 1;
  CGImageDestinationProperties fileProperties;
  std::vector<Frame> frames;
  bool finalized = false;
};

// Null for a type other than GIF, PNG and JPEG, a count of 0, or no path.
std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const std::string& path, const std::string& type,
                                                                    size_t count);
// The encoded bytes replace the buffer's content when finalised. Null as above, or without a buffer.
std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithData(std::shared_ptr<std::vector<uint8_t>> data,
                                                                     const std::string& type, size_t count);
void CGImageDestinationSetProperties(CGImageDestination& destination, const CGImageDestinationProperties& properties);
// Pictures beyond the declared count, or after finalising, are dropped.
void CGImageDestinationAddImage(CGImageDestination& destination, std::shared_ptr<const CGImage> image,
                                const std::optional<CGImageDestinationProperties>& properties);
// Encodes and writes what was added; false when nothing was, it was finalised before, the
// encoder failed or the file cannot be written (then nothing is left at the path).
bool CGImageDestinationFinalize(CGImageDestination& destination);
