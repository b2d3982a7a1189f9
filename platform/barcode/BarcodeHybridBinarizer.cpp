/*
 * Turns grey pixels into black or white in two passes: the first gives each block a level, the
 * second averages 25 levels into the threshold for a block's pixels. All levels must be finished
 * before the second pass, since a block also looks at blocks to its right and below. The matrix is
 * computed once and kept, and the exported image repaints that same matrix.
 */
#include "platform/barcode/BarcodeHybridBinarizer.h"

#include <algorithm>
#include <numeric>

#include "platform/graphics/CGImage.h"

namespace {
constexpr int kBlock = 8;
constexpr int kMinimumDimension = 5 * kBlock;
constexpr int kMinimumDynamicRange = 24;

// The level of each block: its mean, or for a flat block half its darkest pixel (a white
// page) unless its neighbours already found a darker level.
std::vector<int> blockLevels(const std::vector<uint8_t>& lum, int width, int height, int blocksX, int blocksY) {
  std::vector<int> levels(static_cast<size_t>(blocksX) * blocksY);
  for (int by = 0; by < blocksY; ++by) {
    // A last block that would overhang is moved back inside and overlaps its neighbour: at width
    // 42 the sixth block starts at 34, not 40.
    int top = std::min(by * kBlock, height - kBlock);
    for (int bx = 0; bx < blocksX; ++bx) {
      int left = std::min(bx * kBlock, width - kBlock);
      int sum = 0, lo = 255, hi = 0;
      for (int y = top; y < top + kBlock; ++y) {
        for (int x = left; x < left + kBlock; ++x) {
          int v = lum[static_cast<size_t>(y) * width + x];
          sum += v;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      int level = sum / (kBlock * kBlock);
      if (hi - lo <= kMinimumDynamicRange) {
        level = lo / 2;
        // Only blocks above and to the left have levels by now, so the first row and column keep
        // the halved value. A flat block of 40 beside levels of 120 takes 120 and can turn black.
        if (bx > 0 && by > 0) {
          auto at = [&](int x, int y) { return levels[static_cast<size_t>(y) * blocksX + x]; };
          int neighbours = (at(bx, by - 1) + 2 * at(bx - 1, by) + at(bx - 1, by - 1)) / 4;
          if (lo < neighbours) level = neighbours;
        }
      }
      levels[static_cast<size_t>(by) * blocksX + bx] = level;
    }
  }
  return levels;
}

// One byte per pixel, 1 for black.
std::vector<uint8_t> binarize(const BarcodeLuminanceSource& source) {
  const int width = source.width(), height = source.height();
  const auto& lum = source.matrix();
  std::vector<uint8_t> black(lum.size(), 0);
  if (lum.empty()) return black;
  // At least 40 pixels a side guarantee five blocks each way, without which the clamps below could
  // have a low bound above the high one.
  if (width < kMinimumDimension || height < kMinimumDimension) {
    int mean = static_cast<int>(std::accumulate(lum.begin(), lum.end(), int64_t{0}) / static_cast<int64_t>(lum.size()));
    for (size_t i = 0; i < lum.size(); ++i) black[i] = lum[i] <= mean ? 1 : 0;
    return black;
  }
  const int blocksX = (width + kBlock - 1) / kBlock, blocksY = (height + kBlock - 1) / kBlock;
  auto levels = blockLevels(lum, width, height, blocksX, blocksY);
  for (int by = 0; by < blocksY; ++by) {
    int top = std::min(by * kBlock, height - kBlock);
    // At the edges the window is shifted inwards, not cut, so the sum has 25 terms: block rows 0
    // and 1 use centre 2.
    int cy = std::clamp(by, 2, blocksY - 3);
    for (int bx = 0; bx < blocksX; ++bx) {
      int left = std::min(bx * kBlock, width - kBlock);
      int cx = std::clamp(bx, 2, blocksX - 3);
      int sum = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) sum += levels[static_cast<size_t>(cy + dy) * blocksX + cx + dx];
      int threshold = sum / 25;
      for (int y = top; y < top + kBlock; ++y)
        for (int x = left; x < left + kBlock; ++x) {
          size_t i = static_cast<size_t>(y) * width + x;
          black[i] = lum[i] <= threshold ? 1 : 0;
        }
    }
  }
  return black;
}
}  // namespace

BarcodeHybridBinarizer::BarcodeHybridBinarizer(std::shared_ptr<const BarcodeLuminanceSource> source)
    : source_(std::move(source)) {}

const std::vector<uint8_t>& BarcodeHybridBinarizer::blackMatrix() const {
  // Concurrent first calls wait for one computation; black_ is not written again, so the returned
  // reference stays valid as long as this object.
  std::call_once(blackOnce_, [this] { black_ = binarize(*source_); });
  return black_;
}

std::shared_ptr<CGImage> BarcodeHybridBinarizer::createImage() const {
  const auto& black = blackMatrix();
  std::vector<uint8_t> grey(black.size());
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = black[i] ? 0 : 255;
  return BarcodeGreyImage(width(), height(), grey);
}
