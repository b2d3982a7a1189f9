#include "platform/graphics/CIImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CVPixelBuffer.h"
#include "platform/graphics/PixelBuffer.h"

namespace {

CGRect bitmapRect(const CGImage& bitmap) { return CGRectMake(0, 0, bitmap.width(), bitmap.height()); }

bool isTranslation(const CGAffineTransform& t) { return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1; }

// Bilinear sample of premultiplied colour at (u, v), in pixel units from the top-left
// pixel's centre, of w x h RGBA pixels; edge pixels are held, so an aligned bitmap samples
// exactly.
void sample(const uint8_t* px, int w, int h, double u, double v, uint8_t* out) {
  u = std::clamp(u, 0.0, double(w - 1));
  v = std::clamp(v, 0.0, double(h - 1));
  const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const double fx = u - x0, fy = v - y0;
  double acc[4] = {0, 0, 0, 0};
  const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
  const double wx[2] = {1 - fx, fx}, wy[2] = {1 - fy, fy};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const double weight = wx[i] * wy[j];
      if (weight == 0) continue;
      const uint8_t* p = px + (size_t(ys[j]) * w + xs[i]) * 4;
      const double a = p[3] / 255.0;
      acc[0] += weight * p[0] * a, acc[1] += weight * p[1] * a, acc[2] += weight * p[2] * a;
      acc[3] += weight * a;
    }
  if (acc[3] <= 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L));
  out[3] = uint8_t(std::clamp(std::lround(acc[3] * 255), 0L, 255L));
}

// One axis of an axis-aligned placement: where each output column (or row) reads from.
struct AxisTap {
  int i0 = 0, i1 = 0;
  double w0 = 1, w1 = 0;
  bool in = false;
};

// `at(k)` gives the filter-space coordinate of output pixel k's centre; `inside` whether the
// extent holds it; `toSource` the bitmap coordinate it lands on (in [0, side] to be drawn),
// `toSample` the sampled coordinate in the (maybe reduced) source of `samples` pixels.
template <typename At, typename Inside, typename ToSource, typename ToSample>
std::vector<AxisTap> axisTaps(int count, int side, int samples, At at, Inside inside, ToSource toSource,
                              ToSample toSample) {
  std::vector<AxisTap> taps(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double c = at(k);
    const double q = toSource(c);
    AxisTap& tap = taps[size_t(k)];
    tap.in = inside(c) && q >= 0 && q <= side;
    const double u = std::clamp(toSample(q), 0.0, double(samples - 1));
    tap.i0 = int(std::floor(u));
    tap.i1 = std::min(tap.i0 + 1, samples - 1);
    tap.w1 = u - tap.i0;
    tap.w0 = 1 - tap.w1;
  }
  return taps;
}

inline uint8_t roundedByte(double v) {
  const double x = v + 0.5;
  return x >= 255 ? 255 : x > 0 ? uint8_t(x) : 0;
}

#if defined(__SSE2__)
// A pixel's red, green and blue as floats, and 1 in place of its alpha.
__m128 colourAndOne(const uint8_t* pixel) {
  int32_t bytes;
  std::memcpy(&bytes, pixel, sizeof bytes);
  const __m128i zero = _mm_setzero_si128();
  const __m128 colour = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero));
  const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  return _mm_or_ps(_mm_andnot_ps(alphaLane, colour), _mm_and_ps(alphaLane, _mm_set1_ps(1)));
}

template <int k>
__m128 lane(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}
#endif

// One source row blended between the columns' taps: premultiplied colour and coverage per
// output column, as `sample` above weighs them.
void blendRow(const uint8_t* row, const std::vector<AxisTap>& columns, std::vector<float>& out) {
  // Each alpha byte's share of one, divided out once instead of twice per column and row.
  static const auto unit = [] {
    std::array<float, 256> shares{};
    for (int v = 0; v < 256; ++v) shares[size_t(v)] = v / 255.0f;
    return shares;
  }();
  out.resize(columns.size() * 4);
  for (size_t i = 0; i < columns.size(); ++i) {
    const AxisTap& x = columns[i];
    const uint8_t *p = row + size_t(x.i0) * 4, *q = row + size_t(x.i1) * 4;
    const float a = float(x.w0) * unit[p[3]], b = float(x.w1) * unit[q[3]];
    float* o = &out[i * 4];
#if defined(__SSE2__)
    // The four sums at once, lane by lane the same operations (the alpha lane's colour is one).
    const __m128 near = _mm_mul_ps(_mm_set1_ps(a), colourAndOne(p)), far = _mm_mul_ps(_mm_set1_ps(b), colourAndOne(q));
    _mm_storeu_ps(o, _mm_add_ps(near, far));
#else
    o[0] = a * p[0] + b * q[0], o[1] = a * p[1] + b * q[1], o[2] = a * p[2] + b * q[2], o[3] = a + b;
#endif
  }
}

// One output row between two blended source rows, weighed w0 and w1: colour over coverage.
// `shown` holds -1 for a column inside the extent, else 0. Columns outside, and clear
// pixels, stay clear as the buffer starts.
void unblendRows(const float* upper, const float* lower, float w0, float w1, const std::vector<int32_t>& shown,
                 uint8_t* row) {
  const size_t count = shown.size();
  size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, with the scalar steps' very operations lane by lane, so the bytes
  // are the same: the preview draws every frame of a video through here.
  const __m128 first = _mm_set1_ps(w0), second = _mm_set1_ps(w1), half = _mm_set1_ps(0.5f), top = _mm_set1_ps(255);
  const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  for (; i + 4 <= count; i += 4) {
    __m128 v[4];
    for (size_t k = 0; k < 4; ++k)
      v[k] = _mm_add_ps(_mm_mul_ps(first, _mm_loadu_ps(upper + (i + k) * 4)),
                        _mm_mul_ps(second, _mm_loadu_ps(lower + (i + k) * 4)));
    const __m128 coverage = _mm_movehl_ps(_mm_unpackhi_ps(v[2], v[3]), _mm_unpackhi_ps(v[0], v[1]));
    const __m128i drawn = _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(coverage, _mm_setzero_ps())),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&shown[i])));
    if (_mm_movemask_epi8(drawn) == 0) continue;
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1), coverage);
    // Each pixel's 1 / coverage for its colour, 255 for its alpha.
    const __m128 inverses[4] = {lane<0>(inverse), lane<1>(inverse), lane<2>(inverse), lane<3>(inverse)};
    __m128i bytes[4];
    for (size_t k = 0; k < 4; ++k) {
      const __m128 scale = _mm_or_ps(_mm_andnot_ps(alphaLane, inverses[k]), _mm_and_ps(alphaLane, top));
      // min(top, x) is std::min(x, 255) operand for operand.
      bytes[k] = _mm_cvttps_epi32(_mm_min_ps(top, _mm_add_ps(_mm_mul_ps(v[k], scale), half)));
    }
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes[0], bytes[1]), _mm_packs_epi32(bytes[2], bytes[3]));
    // Pixels not drawn keep the clear the buffer starts with.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i * 4), _mm_and_si128(packed, drawn));
  }
#endif
  for (; i < count; ++i) {
    const float *a = &upper[i * 4], *b = &lower[i * 4];
    const float coverage = w0 * a[3] + w1 * b[3];
    if (!(coverage > 0) || !shown[i]) continue;
    const float k = 1 / coverage;
    uint8_t* o = row + i * 4;
    for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::min((w0 * a[c] + w1 * b[c]) * k + 0.5f, 255.0f));
    o[3] = uint8_t(std::min(coverage * 255 + 0.5f, 255.0f));
  }
}

}  // namespace

std::shared_ptr<CIImage> CIImage::imageWithCGImage(std::shared_ptr<const CGImage> image) {
  if (!image) return nullptr;
  return std::make_shared<CIImage>(std::move(image), CGAffineTransformIdentity, std::nullopt);
}

std::shared_ptr<CIImage> CIImage::imageWithCVPixelBuffer(const CVPixelBuffer& buffer) {
  return imageWithCGImage(CVPixelBufferCreateImage(buffer));
}

std::shared_ptr<CIImage> CIImage::imageWithBitmap(std::shared_ptr<const CGImage> bitmap,
                                                  const CGAffineTransform& transform, std::optional<CGRect> clip) {
  if (!bitmap) return nullptr;
  return std::make_shared<CIImage>(std::move(bitmap), transform, clip);
}

CGRect CIImage::extent() const {
  const CGRect placed = CGRectApplyAffineTransform(bitmapRect(*bitmap_), transform_);
  return clip_ ? CGRectIntersection(placed, *clip_) : placed;
}

std::shared_ptr<CIImage> CIImage::imageByApplyingTransform(const CGAffineTransform& t) const {
  std::optional<CGRect> clip;
  if (clip_) clip = CGRectApplyAffineTransform(*clip_, t);
  return std::make_shared<CIImage>(bitmap_, CGAffineTransformConcat(transform_, t), clip);
}

CGAffineTransform CIImage::imageTransformForOrientation(int exif) const {
  const CGRect e = extent();
  const double w = e.size.width, h = e.size.height;
  // Each maps the stored picture on [0, w] x [0, h] (y up) to its upright form at the origin.
  CGAffineTransform m = CGAffineTransformIdentity;
  switch (exif) {
    case 2: m = {-1, 0, 0, 1, w, 0}; break;
    case 3: m = {-1, 0, 0, -1, w, h}; break;
    case 4: m = {1, 0, 0, -1, 0, h}; break;
    case 5: m = {0, -1, -1, 0, h, w}; break;
    case 6: m = {0, -1, 1, 0, 0, w}; break;
    case 7: m = {0, 1, 1, 0, 0, 0}; break;
    case 8: m = {0, 1, -1, 0, h, 0}; break;
    default: return CGAffineTransformIdentity;
  }
  const auto toOrigin = CGAffineTransformMakeTranslation(-e.origin.x, -e.origin.y);
  const auto back = CGAffineTransformMakeTranslation(e.origin.x, e.origin.y);
  return CGAffineTransformConcat(CGAffineTransformConcat(toOrigin, m), back);
}

std::shared_ptr<CIImage> CIImage::imageByApplyingOrientation(int exif) const {
  return imageByApplyingTransform(imageTransformForOrientation(exif));
}

std::shared_ptr<CIImage> CIImage::imageByCroppingToRect(const CGRect& rect) const {
  return std::make_shared<CIImage>(bitmap_, transform_, clip_ ? CGRectIntersection(*clip_, rect) : rect);
}

std::shared_ptr<CIImage> CIImage::imageByCompositingOverImage(const CIImage& destination) const {
  const CGRect a = extent(), b = destination.extent();
  const bool aEmpty = CGRectIsEmpty(a), bEmpty = CGRectIsEmpty(b);
  if (aEmpty && bEmpty) return std::make_shared<CIImage>(*this);
  const CGRect rect = CGRectIntegral(aEmpty ? b : bEmpty ? a : CGRectUnion(a, b));
  auto top = render(rect), bottom = destination.render(rect);
  if (!top || !bottom) return nullptr;
  std::vector<uint8_t> out(top->pixels().size());
  const uint8_t *s = top->pixels().data(), *d = bottom->pixels().data();
  for (size_t i = 0; i < out.size(); i += 4) {
    // Most of a drawing on top is either clear or solid: those pixels take one side whole.
    if (s[i + 3] == 255 || (s[i + 3] == 0 && d[i + 3] != 0)) {
      std::memcpy(&out[i], s[i + 3] == 255 ? &s[i] : &d[i], 4);
      continue;
    }
    const double sa = s[i + 3] / 255.0, da = d[i + 3] / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) continue;
    for (int c = 0; c < 3; ++c)
      out[i + c] = uint8_t(std::clamp(std::lround((s[i + c] * sa + d[i + c] * da * (1 - sa)) / oa), 0L, 255L));
    out[i + 3] = uint8_t(std::lround(oa * 255));
  }
  return imageWithBitmap(CGImage::withPixels(top->width(), top->height(), std::move(out)),
                         CGAffineTransformMakeTranslation(rect.origin.x, rect.origin.y));
}

std::shared_ptr<CGImage> CIImage::render(const CGRect& rect) const {
  return render(rect, int(std::lround(rect.size.width)), int(std::lround(rect.size.height)));
}

std::shared_ptr<CGImage> CIImage::render(const CGRect& r, int width, int height) const {
  if (CGRectIsNull(r) || width <= 0 || height <= 0 || int64_t(width) * height > CGImage::kMaxPixels) return nullptr;
  const CGRect rect = CGRectStandardize(r);
  const CGRect visible = extent();
  const CGImage& bm = *bitmap_;
  const double sx = rect.size.width / width, sy = rect.size.height / height;
  const auto inverse = CGAffineTransformInvert(transform_);
  // An unscaled bitmap moved by whole pixels copies its rows.
  if (isTranslation(transform_) && sx == 1 && sy == 1) {
    const double ox = rect.origin.x - transform_.tx, oy = rect.origin.y - transform_.ty;
    if (ox == std::floor(ox) && oy == std::floor(oy)) {
      const int left = int(ox), bottomRow = int(oy);
      // The whole bitmap, uncut: its own pixels, shared.
      if (left == 0 && bottomRow == 0 && width == bm.width() && height == bm.height() &&
          (!clip_ || CGRectContainsRect(*clip_, rect)))
        return bm.withAlphaInfo(CGImageAlphaInfo::Last);
      auto out = newPixelBuffer(size_t(width) * height * 4);
      const uint8_t* px = bm.pixels().data();
      for (int j = 0; j < height; ++j) {
        const int row = bm.height() - 1 - (bottomRow + height - 1 - j);  // bitmap row, top down
        if (row < 0 || row >= bm.height()) continue;
        const double yc = rect.origin.y + height - j - 0.5;
        for (int i = 0; i < width; ++i) {
          const int col = left + i;
          if (col < 0 || col >= bm.width()) continue;
          if (clip_ && !CGRectContainsPoint(visible, {rect.origin.x + i + 0.5, yc})) continue;
          std::memcpy(&out[(size_t(j) * width + i) * 4], px + (size_t(row) * bm.width() + col) * 4, 4);
        }
      }
      return CGImage::withPixels(width, height, std::move(out));
    }
  }
  // Drawn smaller, the bitmap may be read from a reduced decode that still has a pixel for
  // every pixel drawn.
  const auto& t = transform_;
  const auto drawnPixels = [](int side, double perPixel) {
    const double drawn = std::ceil(side * perPixel);
    return std::isfinite(drawn) && drawn < side ? int(drawn) : side;
  };
  const auto source = bm.atLeast(drawnPixels(bm.width(), std::hypot(t.a / sx, t.b / sy)),
                                 drawnPixels(bm.height(), std::hypot(t.c / sx, t.d / sy)));
  const uint8_t* px = source->pixels().data();
  const int sw = source->width(), sh = source->height();
  const double kx = double(sw) / bm.width(), ky = double(sh) / bm.height();
  auto out = newPixelBuffer(size_t(width) * height * 4);
  if (t.b == 0 && t.c == 0 && inverse.b == 0 && inverse.c == 0) {
    // Not turned or sheared: each column and each row reads from one place, worked out once.
    const bool shown = !CGRectIsNull(visible);
    const double minX = shown ? CGRectGetMinX(visible) : 0, maxX = shown ? CGRectGetMaxX(visible) : 0;
    const double minY = shown ? CGRectGetMinY(visible) : 0, maxY = shown ? CGRectGetMaxY(visible) : 0;
    const auto columns = axisTaps(
        width, bm.width(), sw, [&](int i) { return rect.origin.x + (i + 0.5) * sx; },
        [&](double x) { return shown && x >= minX && x < maxX; }, [&](double x) { return inverse.a * x + inverse.tx; },
        [&](double q) { return q * kx - 0.5; });
    const auto rows = axisTaps(
        height, bm.height(), sh, [&](int j) { return rect.origin.y + rect.size.height - (j + 0.5) * sy; },
        [&](double y) { return shown && y >= minY && y < maxY; }, [&](double y) { return inverse.d * y + inverse.ty; },
        [&](double q) { return (bm.height() - q) * ky - 0.5; });
    std::vector<int32_t> shownColumns(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) shownColumns[i] = columns[i].in ? -1 : 0;
    // Source rows are blended across once each and kept while output rows still read them.
    std::vector<float> upper, lower;
    int upperRow = -1, lowerRow = -1;
    const auto fill = [&](int source, std::vector<float>& slot, int& held) {
      if (held == source) return;
      blendRow(px + size_t(source) * sw * 4, columns, slot);
      held = source;
    };
    for (int j = 0; j < height; ++j) {
      const AxisTap& y = rows[size_t(j)];
      if (!y.in) continue;
      // Going down the source, the lower row becomes the upper one.
      if (y.i0 != upperRow && y.i0 == lowerRow) {
        upper.swap(lower);
        std::swap(upperRow, lowerRow);
      }
      fill(y.i0, upper, upperRow);
      fill(y.i1, lower, lowerRow);
      unblendRows(upper.data(), lower.data(), float(y.w0), float(y.w1), shownColumns, &out[size_t(j) * width * 4]);
    }
    return CGImage::withPixels(width, height, std::move(out));
  }
  for (int j = 0; j < height; ++j) {
    const double y = rect.origin.y + rect.size.height - (j + 0.5) * sy;
    for (int i = 0; i < width; ++i) {
      const CGPoint p{rect.origin.x + (i + 0.5) * sx, y};
      if (!CGRectContainsPoint(visible, p)) continue;
      const CGPoint q = CGPointApplyAffineTransform(p, inverse);
      if (q.x < 0 || q.y < 0 || q.x > bm.width() || q.y > bm.height()) continue;
      sample(px, sw, sh, q.x * kx - 0.5, (bm.height() - q.y) * ky - 0.5, &out[(size_t(j) * width + i) * 4]);
    }
  }
  return CGImage::withPixels(width, height, std::move(out));
}
