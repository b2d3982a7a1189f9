#include "platform/media/PixelConversion.h"

#include <cmath>

namespace {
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
  scaler.reset(sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH, dstFormat, SWS_BICUBIC,
                                    nullptr, nullptr, nullptr));
  if (!scaler) return false;
  const int* table = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(scaler.get(), table, srcFull ? 1 : 0, table, dstFull ? 1 : 0, 0, 1 << 16, 1 << 16);
  return sws_scale(scaler.get(), src, srcStride, 0, srcH, dst, dstStride) > 0;
}

bool frameIsFullRange(const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  return frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P;
}
}  // namespace

std::shared_ptr<CVPixelBuffer> PixelConversion::bufferFromFrame(const AVFrame& frame, uint32_t format) {
  auto buffer = CVPixelBufferCreate(frame.width, frame.height, format);
  if (!buffer) return nullptr;
  uint8_t* dst[4] = {buffer->data.data(), buffer->isBiPlanar() ? buffer->chroma.data() : nullptr, nullptr, nullptr};
  int dstStride[4] = {buffer->bytesPerRow, buffer->chromaBytesPerRow, 0, 0};
  if (!scale(scaler_, frame.data, frame.linesize, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
             frameIsFullRange(frame), dst, dstStride, buffer->width, buffer->height, avFormatOf(format),
             isFullRange(format)))
    return nullptr;
  return buffer;
}

std::shared_ptr<const CVPixelBuffer> PixelConversion::convert(const std::shared_ptr<const CVPixelBuffer>& buffer,
                                                              uint32_t format) {
  if (!buffer || buffer->pixelFormatType == format) return buffer;
  auto out = CVPixelBufferCreate(buffer->width, buffer->height, format);
  if (!out) return nullptr;
  const uint8_t* src[4];
  int srcStride[4];
  pointersOf(*buffer, src, srcStride);
  uint8_t* dst[4] = {out->data.data(), out->isBiPlanar() ? out->chroma.data() : nullptr, nullptr, nullptr};
  int dstStride[4] = {out->bytesPerRow, out->chromaBytesPerRow, 0, 0};
  if (!scale(scaler_, src, srcStride, buffer->width, buffer->height, avFormatOf(buffer->pixelFormatType),
             isFullRange(buffer->pixelFormatType), dst, dstStride, out->width, out->height, avFormatOf(format),
             isFullRange(format)))
    return nullptr;
  return out;
}

bool PixelConversion::fillFrame(const CVPixelBuffer& buffer, AVFrame& frame) {
  if (buffer.width <= 0 || buffer.height <= 0) return false;
  // The part of the source with the frame's aspect, centred; even offsets keep 4:2:0 whole.
  const double sourceAspect = static_cast<double>(buffer.width) / buffer.height;
  const double targetAspect = static_cast<double>(frame.width) / frame.height;
  int cropW = buffer.width, cropH = buffer.height;
  if (std::fabs(sourceAspect - targetAspect) > 1e-3) {
    if (sourceAspect > targetAspect) cropW = static_cast<int>(std::lround(buffer.height * targetAspect));
    else cropH = static_cast<int>(std::lround(buffer.width / targetAspect));
  }
  const int x = ((buffer.width - cropW) / 2) & ~1, y = ((buffer.height - cropH) / 2) & ~1;
  const uint8_t* src[4];
  int srcStride[4];
  pointersOf(buffer, src, srcStride);
  if (buffer.isBiPlanar()) {
    src[0] += static_cast<size_t>(y) * srcStride[0] + x;
    src[1] += static_cast<size_t>(y / 2) * srcStride[1] + x;
  } else {
    src[0] += static_cast<size_t>(y) * srcStride[0] + 4 * x;
  }
  return scale(scaler_, src, srcStride, cropW, cropH, avFormatOf(buffer.pixelFormatType),
               isFullRange(buffer.pixelFormatType), frame.data, frame.linesize, frame.width, frame.height,
               static_cast<AVPixelFormat>(frame.format), frameIsFullRange(frame));
}

void drawPixelBuffer(const CVPixelBuffer& source, const CGAffineTransform& transform, CVPixelBuffer& target) {
  if (source.isBiPlanar() || target.isBiPlanar()) return;
  const CGAffineTransform inverse = CGAffineTransformInvert(transform);
  for (int y = 0; y < target.height; ++y) {
    uint8_t* row = &target.data[static_cast<size_t>(y) * target.bytesPerRow];
    for (int x = 0; x < target.width; ++x) {
      // Pixel centres: the point the target pixel covers, carried back into the source.
      const CGPoint p = CGPointApplyAffineTransform({x + 0.5, y + 0.5}, inverse);
      const int sx = static_cast<int>(std::floor(p.x)), sy = static_cast<int>(std::floor(p.y));
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      const uint8_t* from = &source.data[static_cast<size_t>(sy) * source.bytesPerRow + 4 * static_cast<size_t>(sx)];
      std::copy(from, from + 4, row + 4 * x);
    }
  }
}
