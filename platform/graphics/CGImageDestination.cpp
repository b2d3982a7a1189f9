/*
 * Collects pictures with their properties, then encodes them once, at finalising, into the shared
 * buffer or the file. Both create functions turn away other types and a count of 0, so encode has
 * only GIF, PNG and JPEG to tell apart. Finalising needs at least one added picture and sets a
 * flag that blocks later adds and a second finalise.
 */
#include "platform/graphics/CGImageDestination.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/GIFEncoder.h"

namespace {
bool writable(const std::string& type, size_t count) {
  return count > 0 && (type == kUTTypeGIF || type == kUTTypeJPEG || type == kUTTypePNG);
}

std::vector<uint8_t> encode(const CGImageDestination& d) {
  if (d.type == kUTTypeGIF) {
    std::vector<GIFFrame> frames;
    for (const auto& f : d.frames) {
      const double delay = f.properties.gifDelayTime.value_or(0);
      // 0.204 s becomes lround(20.4) = 20 hundredths, and 700 s is capped at 65535, the most that
      // GIF's 16-bit delay field holds. NaN, infinite, zero and negative delays become 0.
      frames.push_back({f.image, std::isfinite(delay) && delay > 0 ? int(std::min(std::lround(delay * 100), 0xFFFFL)) : 0});
    }
    return encodeGIF(frames, d.fileProperties.gifLoopCount);
  }
  // There is a first frame, because finalising returns early when none was added.
  const auto& first = d.frames.front();
  if (d.type == kUTTypePNG) return first.image->pngData();
  // The picture's own quality wins over the file-wide one.
  const auto quality = first.properties.lossyCompressionQuality ? first.properties.lossyCompressionQuality
                                                                : d.fileProperties.lossyCompressionQuality;
  return first.image->jpegData(std::clamp(quality.value_or(kCGImageDestinationDefaultJPEGQuality), 0.0, 1.0));
}
}  // namespace

std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const std::string& path, const std::string& type,
                                                                    size_t count) {
  if (path.empty() || !writable(type, count)) return nullptr;
  auto d = std::make_shared<CGImageDestination>();
  d->path = path.rfind("file://", 0) == 0 ? path.substr(7) : path;
  d->type = type;
  d->count = count;
  return d;
}

std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithData(std::shared_ptr<std::vector<uint8_t>> data,
                                                                     const std::string& type, size_t count) {
  if (!data || !writable(type, count)) return nullptr;
  auto d = std::make_shared<CGImageDestination>();
  d->data = std::move(data);
  d->type = type;
  d->count = count;
  return d;
}

void CGImageDestinationSetProperties(CGImageDestination& d, const CGImageDestinationProperties& properties) {
  d.fileProperties = properties;
}

void CGImageDestinationAddImage(CGImageDestination& d, std::shared_ptr<const CGImage> image,
                                const std::optional<CGImageDestinationProperties>& properties) {
  if (!image || d.finalized || d.frames.size() >= d.count) return;
  d.frames.push_back({std::move(image), properties.value_or(CGImageDestinationProperties{})});
}

bool CGImageDestinationFinalize(CGImageDestination& d) {
  if (d.finalized || d.frames.empty()) return false;
  // Set before encoding, so a failed encode or write uses the destination up too.
  d.finalized = true;
  auto bytes = encode(d);
  if (bytes.empty()) return false;
  // Only the data variant sets this buffer, so its presence tells the two kinds of destination
  // apart.
  if (d.data) {
    *d.data = std::move(bytes);
    return true;
  }
  return writeFileAtomically(d.path, bytes.data(), bytes.size());
}
