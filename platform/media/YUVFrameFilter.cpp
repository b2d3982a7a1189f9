#include "platform/media/YUVFrameFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/CGImage.h"
#include "platform/media/CVPixelBufferPool.h"

namespace {
// The video range of each plane: luma 16 to 235, chroma 16 to 240.
constexpr uint8_t kLumaLow = 16, kLumaHigh = 235, kChromaLow = 16, kChromaHigh = 240;

// A row mirrored inside [Low, High]: high + low - v, v first clamped to the range.
template <uint8_t Low, uint8_t High>
void mirrorRow(const uint8_t* in, uint8_t* out, int count) {
  auto mirror = [](uint8_t v) { return static_cast<uint8_t>(High + Low - std::clamp(v, Low, High)); };
  // In blocks through a local copy: the compiler makes vector code of it even when a row is
  // mirrored in place.
  constexpr int kBlock = 32;
  int x = 0;
  for (; x + kBlock <= count; x += kBlock) {
    uint8_t block[kBlock];
    std::memcpy(block, in + x, kBlock);
    for (uint8_t& v : block) v = mirror(v);
    std::memcpy(out + x, block, kBlock);
  }
  for (; x < count; ++x) out[x] = mirror(in[x]);
}

int chromaWidthOf(int width) { return (width + 1) / 2; }
int chromaHeightOf(int height) { return (height + 1) / 2; }

// Whether the buffer's planes hold the size it says.
bool planesFit(const CVPixelBuffer& b) {
  const int cw = chromaWidthOf(b.width), ch = chromaHeightOf(b.height);
  return b.bytesPerRow >= b.width && b.chromaBytesPerRow >= 2 * cw &&
         b.data.size() >= static_cast<size_t>(b.bytesPerRow) * b.height &&
         b.chroma.size() >= static_cast<size_t>(b.chromaBytesPerRow) * ch;
}
}  // namespace

// An overlay in YCbCr: luma and alpha per pixel; per 2 x 2 block of chroma, the sums of the
// overlay's chroma times alpha and what of the frame shows through, so a block comes out as
// the RGB blend of its pixels averaged. Rows keep the span of columns that have any alpha.
struct YUVFrameFilter::Overlay {
  int width = 0, height = 0;
  std::vector<uint8_t> luma, alpha;
  std::vector<int> lumaFirst, lumaLast;  // [first, last) per luma row
  std::vector<uint32_t> cbSum, crSum;
  std::vector<uint16_t> through, whole;  // 255 * pixels - alpha sum; 255 * pixels
  std::vector<int> chromaFirst, chromaLast;
};

YUVFrameFilter::YUVFrameFilter(int width, int height)
    : width_(width),
      height_(height),
      pool_(std::make_unique<CVPixelBufferPool>(width, height, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange)) {}

YUVFrameFilter::~YUVFrameFilter() = default;
YUVFrameFilter::YUVFrameFilter(YUVFrameFilter&&) noexcept = default;
YUVFrameFilter& YUVFrameFilter::operator=(YUVFrameFilter&&) noexcept = default;

void YUVFrameFilter::addInvert() { steps_.push_back({Step::Kind::Invert, nullptr}); }

bool YUVFrameFilter::addOverlay(const CGImage& picture) {
  if (picture.width() != width_ || picture.height() != height_ ||
      picture.pixels().size() < static_cast<size_t>(width_) * height_ * 4)
    return false;
  auto overlay = std::make_shared<Overlay>();
  const int w = width_, h = height_, cw = chromaWidthOf(w), ch = chromaHeightOf(h);
  overlay->width = w, overlay->height = h;
  overlay->luma.assign(static_cast<size_t>(w) * h, 0);
  overlay->alpha.assign(static_cast<size_t>(w) * h, 0);
  overlay->lumaFirst.assign(h, 0), overlay->lumaLast.assign(h, 0);
  std::vector<double> cbTimesAlpha(static_cast<size_t>(cw) * ch, 0), crTimesAlpha(cbTimesAlpha.size(), 0);
  std::vector<uint32_t> alphaSum(cbTimesAlpha.size(), 0), pixels(cbTimesAlpha.size(), 0);
  const uint8_t* rgba = picture.pixels().data();
  for (int y = 0; y < h; ++y) {
    int first = w, last = 0;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
      const size_t at = static_cast<size_t>(y) * w + x, block = static_cast<size_t>(y / 2) * cw + x / 2;
      ++pixels[block];
      if (!p[3]) continue;  // clear: the frame shows through whatever the colour
      const double r = p[0], g = p[1], b = p[2];
      // BT.601 in video range, the matrix the scaler and the decoder's pictures use.
      overlay->luma[at] = static_cast<uint8_t>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
      overlay->alpha[at] = p[3];
      cbTimesAlpha[block] += (128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255) * p[3];
      crTimesAlpha[block] += (128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255) * p[3];
      alphaSum[block] += p[3];
      first = std::min(first, x), last = x + 1;
    }
    if (first < last) overlay->lumaFirst[y] = first, overlay->lumaLast[y] = last;
  }
  overlay->cbSum.resize(cbTimesAlpha.size()), overlay->crSum.resize(cbTimesAlpha.size());
  overlay->through.resize(cbTimesAlpha.size()), overlay->whole.resize(cbTimesAlpha.size());
  for (size_t i = 0; i < cbTimesAlpha.size(); ++i) {
    overlay->cbSum[i] = static_cast<uint32_t>(std::lround(cbTimesAlpha[i]));
    overlay->crSum[i] = static_cast<uint32_t>(std::lround(crTimesAlpha[i]));
    overlay->whole[i] = static_cast<uint16_t>(255 * pixels[i]);
    overlay->through[i] = static_cast<uint16_t>(255 * pixels[i] - alphaSum[i]);
  }
  overlay->chromaFirst.assign(ch, 0), overlay->chromaLast.assign(ch, 0);
  for (int cy = 0; cy < ch; ++cy) {
    int first = cw, last = 0;
    for (int y = 2 * cy; y < std::min(h, 2 * cy + 2); ++y)
      if (overlay->lumaFirst[y] < overlay->lumaLast[y])
        first = std::min(first, overlay->lumaFirst[y] / 2), last = std::max(last, (overlay->lumaLast[y] + 1) / 2);
    if (first < last) overlay->chromaFirst[cy] = first, overlay->chromaLast[cy] = last;
  }
  steps_.push_back({Step::Kind::Overlay, std::move(overlay)});
  return true;
}

void YUVFrameFilter::invert(const CVPixelBuffer& from, CVPixelBuffer& to) const {
  for (int y = 0; y < height_; ++y)
    mirrorRow<kLumaLow, kLumaHigh>(&from.data[static_cast<size_t>(y) * from.bytesPerRow],
                                   &to.data[static_cast<size_t>(y) * to.bytesPerRow], width_);
  const int pairs = 2 * chromaWidthOf(width_);
  for (int y = 0; y < chromaHeightOf(height_); ++y)
    mirrorRow<kChromaLow, kChromaHigh>(&from.chroma[static_cast<size_t>(y) * from.chromaBytesPerRow],
                                       &to.chroma[static_cast<size_t>(y) * to.chromaBytesPerRow], pairs);
}

void YUVFrameFilter::lay(const Overlay& o, CVPixelBuffer& frame) {
  for (int y = 0; y < o.height; ++y) {
    uint8_t* row = &frame.data[static_cast<size_t>(y) * frame.bytesPerRow];
    const size_t base = static_cast<size_t>(y) * o.width;
    for (int x = o.lumaFirst[y]; x < o.lumaLast[y]; ++x) {
      const unsigned a = o.alpha[base + x];
      row[x] = static_cast<uint8_t>((o.luma[base + x] * a + row[x] * (255 - a) + 127) / 255);
    }
  }
  const int cw = chromaWidthOf(o.width);
  for (int y = 0; y < chromaHeightOf(o.height); ++y) {
    uint8_t* row = &frame.chroma[static_cast<size_t>(y) * frame.chromaBytesPerRow];
    const size_t base = static_cast<size_t>(y) * cw;
    for (int x = o.chromaFirst[y]; x < o.chromaLast[y]; ++x) {
      const size_t i = base + x;
      const uint32_t whole = o.whole[i], through = o.through[i];
      row[2 * x] = static_cast<uint8_t>((o.cbSum[i] + row[2 * x] * through + whole / 2) / whole);
      row[2 * x + 1] = static_cast<uint8_t>((o.crSum[i] + row[2 * x + 1] * through + whole / 2) / whole);
    }
  }
}

std::shared_ptr<CVPixelBuffer> YUVFrameFilter::apply(const CVPixelBuffer& source) {
  if (source.pixelFormatType != kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange || source.width != width_ ||
      source.height != height_ || !planesFit(source))
    return nullptr;
  auto out = pool_->createPixelBuffer();
  if (!out) return nullptr;
  size_t next = 0;
  if (!steps_.empty() && steps_.front().kind == Step::Kind::Invert) {
    invert(source, *out);  // read from the source, written into the new frame: no copy first
    next = 1;
  } else {
    for (int y = 0; y < height_; ++y)
      std::memcpy(&out->data[static_cast<size_t>(y) * out->bytesPerRow],
                  &source.data[static_cast<size_t>(y) * source.bytesPerRow], width_);
    for (int y = 0; y < chromaHeightOf(height_); ++y)
      std::memcpy(&out->chroma[static_cast<size_t>(y) * out->chromaBytesPerRow],
                  &source.chroma[static_cast<size_t>(y) * source.chromaBytesPerRow], 2 * chromaWidthOf(width_));
  }
  for (; next < steps_.size(); ++next) {
    if (steps_[next].kind == Step::Kind::Invert) invert(*out, *out);
    else lay(*steps_[next].overlay, *out);
  }
  return out;
}
