/*
 * Converts pictures between decoded frames and pixel buffers, with every conversion ending in one
 * call of scale. Frames go to buffers through fillBuffer, buffers to other formats through
 * convert, and buffers to frames through fillFrame, which crops by shifting plane pointers. The
 * last two check the source's row layout first and scale from a padded copy if it does not fit.
 * The cached scaler and the list of pools carry over between calls; convert, blackBuffer and
 * reusedBuffer draw on the pools, while bufferFromFrame creates a new buffer.
 */
#include "platform/media/PixelConversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
// Both 4:2:0 ranges map to NV12, which says nothing about range; isFullRange carries that
// separately. A further pixel format would need its own case here, or it would be read as NV12.
AVPixelFormat avFormatOf(uint32_t format) {
  return format == kCVPixelFormatType_32BGRA ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NV12;
}

bool isFullRange(uint32_t format) { return format != kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange; }

void pointersOf(const CVPixelBuffer& buffer, const uint8_t* planes[4], int strides[4]) {
  planes[0] = buffer.data.data();
  strides[0] = buffer.bytesPerRow;
  planes[1] = buffer.isBiPlanar() ? buffer.chroma.data() : nullptr;
  strides[1] = buffer.isBiPlanar() ? buffer.chromaBytesPerRow : 0;
  planes[2] = planes[3] = nullptr;
  strides[2] = strides[3] = 0;
}

// Scales between two described pictures, with the colour ranges of each side.
bool scale(ffmpeg::Scaler& scaler, const uint8_t* const src[4], const int srcStride[4], int srcW, int srcH,
           AVPixelFormat srcFormat, bool srcFull, uint8_t* const dst[4], const int dstStride[4], int dstW, int dstH,
           AVPixelFormat dstFormat, bool dstFull) {
  // sws_getCachedContext either returns the context it is given or frees it and makes another, so
  // ownership is released first to avoid a double free. On failure the scaler is left empty and
  // the next call starts anew.
  scaler.reset(sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH, dstFormat, SWS_BICUBIC,
                                    nullptr, nullptr, nullptr));
  if (!scaler) return false;
  const int* table = sws_getCoefficients(SWS_CS_ITU601);
  // Set on every call because the cached context is matched by size and format, not by range:
  // video-range and full-range NV12 of one size would share it. 1 << 16 is 1.0 in 16.16 fixed
  // point, leaving contrast and saturation unchanged.
  sws_setColorspaceDetails(scaler.get(), table, srcFull ? 1 : 0, table, dstFull ? 1 : 0, 0, 1 << 16, 1 << 16);
  return sws_scale(scaler.get(), src, srcStride, 0, srcH, dst, dstStride) > 0;
}

// Whether the scaler may read and write the buffer's planes in whole blocks (see
// CVPixelBuffer.h), as buffers made by CVPixelBufferCreate allow.
bool laidOutForScaler(const CVPixelBuffer& buffer) {
  // Besides aligned rows, a plane needs one spare block after its last row. With an alignment of
  // 64, packed rows of 1080 BGRA pixels fail: 4320 bytes leave 32 over.
  auto fits = [](int stride, int rowBytes, int rows, size_t size) {
    return stride % kCVPixelBufferRowAlignment == 0 && stride >= rowBytes &&
           size >= static_cast<size_t>(stride) * rows + kCVPixelBufferRowAlignment;
  };
  if (!buffer.isBiPlanar()) return fits(buffer.bytesPerRow, 4 * buffer.width, buffer.height, buffer.data.size());
  return fits(buffer.bytesPerRow, buffer.width, buffer.height, buffer.data.size()) &&
         fits(buffer.chromaBytesPerRow, 2 * ((buffer.width + 1) / 2), (buffer.height + 1) / 2, buffer.chroma.size());
}

bool copyPlane(const std::vector<uint8_t>& from, int fromStride, std::vector<uint8_t>& to, int toStride, int rowBytes,
               int rows) {
  // The last row needs its pixels but not its padding. Four packed rows of 4320 bytes need 3 *
  // 4320 + 4320 = 17280, so a plane of 17276 is refused before anything is read. The target's size
  // is not checked; the caller creates it to match.
  if (rows <= 0 || fromStride < rowBytes || from.size() < static_cast<size_t>(fromStride) * (rows - 1) + rowBytes)
    return false;
  for (int y = 0; y < rows; ++y)
    std::copy_n(&from[static_cast<size_t>(y) * fromStride], rowBytes, &to[static_cast<size_t>(y) * toStride]);
  return true;
}

// A buffer made elsewhere (packed rows of an image, a camera's) copied into one laid out for
// the scaler; null when its planes are smaller than its size says.
std::shared_ptr<const CVPixelBuffer> copiedForScaler(const CVPixelBuffer& buffer) {
  auto out = CVPixelBufferCreate(buffer.width, buffer.height, buffer.pixelFormatType);
  if (!out) return nullptr;
  if (!buffer.isBiPlanar())
    return copyPlane(buffer.data, buffer.bytesPerRow, out->data, out->bytesPerRow, 4 * buffer.width, buffer.height)
               ? out
               : nullptr;
  // Chroma holds one two-byte pair for two columns and two rows, rounded up: a 97 by 5 picture has
  // 3 chroma rows of 98 bytes.
  const bool copied =
      copyPlane(buffer.data, buffer.bytesPerRow, out->data, out->bytesPerRow, buffer.width, buffer.height) &&
      copyPlane(buffer.chroma, buffer.chromaBytesPerRow, out->chroma, out->chromaBytesPerRow,
                2 * ((buffer.width + 1) / 2), (buffer.height + 1) / 2);
  return copied ? out : nullptr;
}

// The YUVJ formats mean full range by themselves, even when color_range is unset; a plain format
// with no range given counts as video range.
bool frameIsFullRange(const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  return frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P;
}
}  // namespace

std::shared_ptr<CVPixelBuffer> PixelConversion::bufferFromFrame(const AVFrame& frame, uint32_t format,
                                                                CVPixelBufferSize size) {
  // Both sides must be positive, so 640 by 0 falls back to the frame's size. A size of another
  // aspect stretches the picture, as nothing is cropped here.
  const bool sized = size.width > 0 && size.height > 0;
  auto buffer = CVPixelBufferCreate(sized ? size.width : frame.width, sized ? size.height : frame.height, format);
  if (!buffer || !fillBuffer(frame, *buffer)) return nullptr;
  return buffer;
}

bool PixelConversion::fillBuffer(const AVFrame& frame, CVPixelBuffer& buffer) {
  const uint32_t format = buffer.pixelFormatType;
  uint8_t* dst[4] = {buffer.data.data(), buffer.isBiPlanar() ? buffer.chroma.data() : nullptr, nullptr, nullptr};
  int dstStride[4] = {buffer.bytesPerRow, buffer.chromaBytesPerRow, 0, 0};
  return scale(scaler_, frame.data, frame.linesize, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
               frameIsFullRange(frame), dst, dstStride, buffer.width, buffer.height, avFormatOf(format),
               isFullRange(format));
}

std::shared_ptr<const CVPixelBuffer> PixelConversion::convert(const std::shared_ptr<const CVPixelBuffer>& buffer,
                                                              uint32_t format) {
  // A match hands back the caller's own buffer, not a copy, and null comes back as null.
  if (!buffer || buffer->pixelFormatType == format) return buffer;
  auto source = laidOutForScaler(*buffer) ? buffer : copiedForScaler(*buffer);
  auto out = source ? poolFor(source->width, source->height, format).createPixelBuffer() : nullptr;
  if (!out) return nullptr;  // the scaler writes every pixel, so a reused buffer's old ones never show
  const uint8_t* src[4];
  int srcStride[4];
  pointersOf(*source, src, srcStride);
  uint8_t* dst[4] = {out->data.data(), out->isBiPlanar() ? out->chroma.data() : nullptr, nullptr, nullptr};
  int dstStride[4] = {out->bytesPerRow, out->chromaBytesPerRow, 0, 0};
  if (!scale(scaler_, src, srcStride, source->width, source->height, avFormatOf(source->pixelFormatType),
             isFullRange(source->pixelFormatType), dst, dstStride, out->width, out->height, avFormatOf(format),
             isFullRange(format)))
    return nullptr;
  return out;
}

bool PixelConversion::fillFrame(const CVPixelBuffer& given, AVFrame& frame) {
  if (given.width <= 0 || given.height <= 0) return false;
  // Declared at this level because `buffer` below may refer to it until the scaling is done.
  std::shared_ptr<const CVPixelBuffer> copy;
  if (!laidOutForScaler(given) && !(copy = copiedForScaler(given))) return false;
  const CVPixelBuffer& buffer = copy ? *copy : given;
  // The part of the source with the frame's aspect, centred; even offsets keep 4:2:0 whole.
  const double sourceAspect = static_cast<double>(buffer.width) / buffer.height;
  const double targetAspect = static_cast<double>(frame.width) / frame.height;
  int cropW = buffer.width, cropH = buffer.height;
  if (std::fabs(sourceAspect - targetAspect) > 1e-3) {
    // A 1920 by 1080 source for a 1080 by 1920 frame has a target aspect of 0.5625: cropW is 607.5
    // rounded to 608, and x becomes (1920 - 608) / 2 = 656.
    if (sourceAspect > targetAspect) cropW = static_cast<int>(std::lround(buffer.height * targetAspect));
    else cropH = static_cast<int>(std::lround(buffer.width / targetAspect));
  }
  const int x = ((buffer.width - cropW) / 2) & ~1, y = ((buffer.height - cropH) / 2) & ~1;
  const uint8_t* src[4];
  int srcStride[4];
  pointersOf(buffer, src, srcStride);
  if (buffer.isBiPlanar()) {
    src[0] += static_cast<size_t>(y) * srcStride[0] + x;
    // x serves as the chroma byte offset too, as x / 2 pairs of two bytes make x again. That holds
    // because x is even: column 656 is pair 328, at byte 656.
    src[1] += static_cast<size_t>(y / 2) * srcStride[1] + x;
  } else {
    src[0] += static_cast<size_t>(y) * srcStride[0] + 4 * x;
  }
  return scale(scaler_, src, srcStride, cropW, cropH, avFormatOf(buffer.pixelFormatType),
               isFullRange(buffer.pixelFormatType), frame.data, frame.linesize, frame.width, frame.height,
               static_cast<AVPixelFormat>(frame.format), frameIsFullRange(frame));
}

std::shared_ptr<CVPixelBuffer> PixelConversion::blackBuffer(int width, int height, uint32_t format) {
  auto buffer = reusedBuffer(width, height, format);
  // A pooled buffer still holds its last picture, so the black is painted on every call.
  if (buffer) CVPixelBufferFillBlack(*buffer);
  return buffer;
}

std::shared_ptr<CVPixelBuffer> PixelConversion::reusedBuffer(int width, int height, uint32_t format) {
  return poolFor(width, height, format).createPixelBuffer();
}

CVPixelBufferPool& PixelConversion::poolFor(int width, int height, uint32_t format) {
  for (auto& pool : pools_)
    if (pool->width() == width && pool->height() == height && pool->pixelFormatType() == format) return *pool;
  // Use does not renew a pool's place: with four shapes kept, a fifth drops the first added even
  // if it was used just now. The returned reference is therefore good until a later call erases
  // that pool.
  if (pools_.size() >= kMaxPools) pools_.erase(pools_.begin());  // the shape least recently added goes
  pools_.push_back(std::make_unique<CVPixelBufferPool>(width, height, format));
  return *pools_.back();
}
