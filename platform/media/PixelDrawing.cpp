#include "platform/media/PixelDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace {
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
