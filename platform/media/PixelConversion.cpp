#include "platform/media/PixelConversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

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

// Whether the scaler may read and write the buffer's planes in whole blocks (see
// CVPixelBuffer.h), as buffers made by CVPixelBufferCreate allow.
bool laidOutForScaler(const CVPixelBuffer& buffer) {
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
  const bool copied =
      copyPlane(buffer.data, buffer.bytesPerRow, out->data, out->bytesPerRow, buffer.width, buffer.height) &&
      copyPlane(buffer.chroma, buffer.chromaBytesPerRow, out->chroma, out->chromaBytesPerRow,
                2 * ((buffer.width + 1) / 2), (buffer.height + 1) / 2);
  return copied ? out : nullptr;
}

bool frameIsFullRange(const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  return frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P;
}
// Quarter turns, flips and moves by half pixels carry pixel centres onto exact halves, which
// doubles hold without rounding: the source pixel under a target pixel then moves by a whole
// step per column (stepX, stepY) and per row (downX, downY), along one source axis each, and
// is worked out in integers to the same pixel the general case takes.
struct WholePixelWalk {
  CGAffineTransform inverse;
  int stepX, stepY, downX, downY;

  static std::optional<WholePixelWalk> of(const CGAffineTransform& inverse) {
    const auto unit = [](double v) { return v == 1 || v == -1; };
    const auto half = [](double v) { return std::fabs(v) < (1 << 28) && 2 * v == std::floor(2 * v); };
    const bool straight = unit(inverse.a) && inverse.b == 0 && inverse.c == 0 && unit(inverse.d);
    const bool turned = inverse.a == 0 && unit(inverse.b) && unit(inverse.c) && inverse.d == 0;
    if (!(straight || turned) || !half(inverse.tx) || !half(inverse.ty)) return std::nullopt;
    return WholePixelWalk{inverse, static_cast<int>(inverse.a), static_cast<int>(inverse.b),
                          static_cast<int>(inverse.c), static_cast<int>(inverse.d)};
  }
  // The source pixel under the centre of target pixel (x, y); twice each coordinate is whole.
  std::pair<int, int> sourceOf(int x, int y) const {
    const auto twice = [](double v) { return static_cast<int64_t>(2 * v); };
    const int64_t px =
        twice(inverse.a) * x + twice(inverse.c) * y + static_cast<int64_t>(inverse.a + inverse.c) + twice(inverse.tx);
    const int64_t py =
        twice(inverse.b) * x + twice(inverse.d) * y + static_cast<int64_t>(inverse.b + inverse.d) + twice(inverse.ty);
    return {static_cast<int>(px >> 1), static_cast<int>(py >> 1)};  // >> floors negatives too
  }
};

// The walk over CbCr pairs that goes with a luma walk moving pixels by even steps: each pair
// and its 2x2 block of luma land on one pair and its block. None for other transforms.
std::optional<WholePixelWalk> chromaWalkOf(const CGAffineTransform& inverse) {
  if (!WholePixelWalk::of(inverse) || std::fmod(inverse.tx, 2) != 0 || std::fmod(inverse.ty, 2) != 0)
    return std::nullopt;
  CGAffineTransform halved = inverse;
  halved.tx /= 2, halved.ty /= 2;
  return WholePixelWalk::of(halved);
}

// Narrows [begin, end) to the steps i whose source coordinate v0 + step * i (step 1 or -1)
// lies in [0, limit).
void keepInside(int v0, int step, int limit, int& begin, int& end) {
  const int atFirst = -step * v0, atLast = step * (limit - 1 - v0);
  begin = std::max(begin, std::min(atFirst, atLast));
  end = std::min(end, std::max(atFirst, atLast) + 1);
}

// A row of 16 bytes of pixels, kBytes each, as one of the compiler's vectors.
template <int kBytes>
using PixelOf = std::conditional_t<kBytes == 1, uint8_t, std::conditional_t<kBytes == 2, uint16_t, uint32_t>>;
template <class Pixel>
struct VectorOf {
  typedef Pixel type __attribute__((vector_size(16)));
};
template <class Pixel>
using Vector = typename VectorOf<Pixel>::type;

// The first halves of two rows interleaved pixel by pixel into `low`, the second into `high`.
template <class Pixel, size_t... I>
void interleave(Vector<Pixel> a, Vector<Pixel> b, Vector<Pixel>& low, Vector<Pixel>& high, std::index_sequence<I...>) {
  constexpr int N = 16 / sizeof(Pixel);
  low = __builtin_shufflevector(a, b, (I % 2 ? N + I / 2 : I / 2)...);
  high = __builtin_shufflevector(a, b, (I % 2 ? N + N / 2 + I / 2 : N / 2 + I / 2)...);
}

// Transposes a block of N x N pixels, a row per vector: interleaving the first half of the
// rows with the second, log2(N) times over, turns rows into columns.
template <class Pixel, int N = 16 / sizeof(Pixel)>
void transposeBlock(Vector<Pixel> (&rows)[N]) {
  for (int round = 1; round < N; round *= 2) {
    Vector<Pixel> mixed[N];
    for (int i = 0; i < N / 2; ++i)
      interleave<Pixel>(rows[i], rows[i + N / 2], mixed[2 * i], mixed[2 * i + 1], std::make_index_sequence<N>{});
    std::copy_n(mixed, N, rows);
  }
}

// Copies the pixels of one plane, kBytes each, along a walk; what it carries outside the
// source keeps the target's bytes. A turn reads down the source's columns, so it goes in
// blocks of 16 bytes square transposed in registers, in tiles that keep the rows it reads in
// the cache.
template <int kBytes>
void walkPlane(const WholePixelWalk& walk, const uint8_t* from, int fromStride, int fromW, int fromH, uint8_t* to,
               int toStride, int toW, int toH) {
  // One source axis per target axis: the pixels carried inside the source form a rectangle.
  const auto [sx, sy] = walk.sourceOf(0, 0);
  int x0 = 0, x1 = toW, y0 = 0, y1 = toH;
  if (walk.stepX)
    keepInside(sx, walk.stepX, fromW, x0, x1);
  else
    keepInside(sy, walk.stepY, fromH, x0, x1);
  if (walk.downX)
    keepInside(sx, walk.downX, fromW, y0, y1);
  else
    keepInside(sy, walk.downY, fromH, y0, y1);
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(walk.stepY) * fromStride + walk.stepX * kBytes;
  const auto sourceAt = [&](int x, int y) {
    const auto [px, py] = walk.sourceOf(x, y);
    return from + static_cast<std::ptrdiff_t>(py) * fromStride + static_cast<std::ptrdiff_t>(px) * kBytes;
  };
  const auto targetAt = [&](int x, int y) {
    return to + static_cast<size_t>(y) * toStride + static_cast<size_t>(x) * kBytes;
  };
  const auto copyRows = [&](int xa, int xb, int ya, int yb) {
    if (xa >= xb) return;
    for (int y = ya; y < yb; ++y) {
      const uint8_t* in = sourceAt(xa, y);
      uint8_t* out = targetAt(xa, y);
      if (step == kBytes) {  // an unturned row: one copy
        std::memcpy(out, in, static_cast<size_t>(xb - xa) * kBytes);
        continue;
      }
      for (int x = xa; x < xb; ++x, out += kBytes) {
        std::memcpy(out, in, kBytes);
        if (x + 1 < xb) in += step;
      }
    }
  };
  if (x0 >= x1 || y0 >= y1) return;
  if (!walk.stepY) return copyRows(x0, x1, y0, y1);
  using Pixel = PixelOf<kBytes>;
  constexpr int N = 16 / kBytes, kTile = 64;
  // The N pixels of a target column in a block lie side by side in a source row.
  const int back = walk.downX > 0 ? 0 : (N - 1) * kBytes;
  for (int tileY = y0; tileY < y1; tileY += kTile)
    for (int tileX = x0; tileX < x1; tileX += kTile) {
      const int endY = std::min(tileY + kTile, y1), endX = std::min(tileX + kTile, x1);
      const int wholeY = tileY + (endY - tileY) / N * N, wholeX = tileX + (endX - tileX) / N * N;
      for (int y = tileY; y < wholeY; y += N)
        for (int x = tileX; x < wholeX; x += N) {
          const uint8_t* in = sourceAt(x, y) - back;
          Vector<Pixel> rows[N];
          for (int i = 0; i < N; ++i) std::memcpy(&rows[i], in + i * step, 16);
          transposeBlock<Pixel>(rows);
          for (int i = 0; i < N; ++i) std::memcpy(targetAt(x, y + (walk.downX > 0 ? i : N - 1 - i)), &rows[i], 16);
        }
      copyRows(wholeX, endX, tileY, endY);
      copyRows(tileX, wholeX, wholeY, endY);
    }
}
}  // namespace

std::shared_ptr<CVPixelBuffer> PixelConversion::bufferFromFrame(const AVFrame& frame, uint32_t format,
                                                                CVPixelBufferSize size) {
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
  std::shared_ptr<const CVPixelBuffer> copy;
  if (!laidOutForScaler(given) && !(copy = copiedForScaler(given))) return false;
  const CVPixelBuffer& buffer = copy ? *copy : given;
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

bool drawsBiPlanarThrough(const CGAffineTransform& transform) {
  return chromaWalkOf(CGAffineTransformInvert(transform)).has_value();
}

void drawPixelBuffer(const CVPixelBuffer& source, const CGAffineTransform& transform, CVPixelBuffer& target) {
  if (source.pixelFormatType != target.pixelFormatType) return;
  const CGAffineTransform inverse = CGAffineTransformInvert(transform);
  if (source.isBiPlanar()) {
    const auto chroma = chromaWalkOf(inverse);
    if (!chroma) return;
    walkPlane<1>(*WholePixelWalk::of(inverse), source.data.data(), source.bytesPerRow, source.width, source.height,
                 target.data.data(), target.bytesPerRow, target.width, target.height);
    walkPlane<2>(*chroma, source.chroma.data(), source.chromaBytesPerRow, (source.width + 1) / 2,
                 (source.height + 1) / 2, target.chroma.data(), target.chromaBytesPerRow, (target.width + 1) / 2,
                 (target.height + 1) / 2);
    return;
  }
  if (const auto walk = WholePixelWalk::of(inverse)) {
    walkPlane<4>(*walk, source.data.data(), source.bytesPerRow, source.width, source.height, target.data.data(),
                 target.bytesPerRow, target.width, target.height);
    return;
  }
  for (int y = 0; y < target.height; ++y) {
    uint8_t* row = &target.data[static_cast<size_t>(y) * target.bytesPerRow];
    for (int x = 0; x < target.width; ++x) {
      // Pixel centres: the point the target pixel covers, carried back into the source.
      const CGPoint p = CGPointApplyAffineTransform({x + 0.5, y + 0.5}, inverse);
      const int sx = static_cast<int>(std::floor(p.x)), sy = static_cast<int>(std::floor(p.y));
      if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height)
        std::memcpy(row + 4 * x,
                    &source.data[static_cast<size_t>(sy) * source.bytesPerRow + 4 * static_cast<size_t>(sx)], 4);
    }
  }
}

std::shared_ptr<CVPixelBuffer> PixelConversion::blackBuffer(int width, int height, uint32_t format) {
  auto buffer = reusedBuffer(width, height, format);
  if (buffer) CVPixelBufferFillBlack(*buffer);
  return buffer;
}

std::shared_ptr<CVPixelBuffer> PixelConversion::reusedBuffer(int width, int height, uint32_t format) {
  return poolFor(width, height, format).createPixelBuffer();
}

CVPixelBufferPool& PixelConversion::poolFor(int width, int height, uint32_t format) {
  for (auto& pool : pools_)
    if (pool->width() == width && pool->height() == height && pool->pixelFormatType() == format) return *pool;
  if (pools_.size() >= kMaxPools) pools_.erase(pools_.begin());  // the shape least recently added goes
  pools_.push_back(std::make_unique<CVPixelBufferPool>(width, height, format));
  return *pools_.back();
}
