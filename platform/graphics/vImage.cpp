/*
 * Implements a box blur and a colour matrix over four-channel rows. Both check sizes before
 * writing anything, and step between rows by rowBytes, so padded rows work and the padding is left
 * alone. The blur goes through a full-size buffer of sums, while the matrix works pixel by pixel.
 */
#include "platform/graphics/vImage.h"

#include <algorithm>
#include <vector>

namespace {
uint8_t* row(const vImage_Buffer* b, size_t y) { return static_cast<uint8_t*>(b->data) + y * b->rowBytes; }
}  // namespace

vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, uint32_t kernelHeight,
                                        uint32_t kernelWidth, uint32_t /*flags: edges always extend*/) {
  // An even kernel has no centre pixel to place the box around.
  if (kernelHeight % 2 == 0 || kernelWidth % 2 == 0) return kvImageInvalidKernelSize;
  if (src->width != dest->width || src->height != dest->height) return kvImageBufferSizeMismatch;
  const long w = long(src->width), h = long(src->height), rx = kernelWidth / 2, ry = kernelHeight / 2;
  // The vertical pass adds raw sums and divides once by this area, so there is a single rounding.
  const uint64_t area = uint64_t(kernelWidth) * kernelHeight;
  // Horizontal sums first, then the vertical sums of those: the same box, exactly.
  std::vector<uint32_t> horizontal(size_t(w * h * 4));
  for (long y = 0; y < h; ++y) {
    const uint8_t* in = row(src, size_t(y));
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = 0;
        // The clamp repeats edge pixels: at x = 0 with rx = 1, column 0 is added twice and column
        // 1 once. Every box is summed afresh, so time grows with the kernel size.
        for (long k = -rx; k <= rx; ++k) sum += in[std::clamp(x + k, 0L, w - 1) * 4 + c];
        horizontal[size_t((y * w + x) * 4 + c)] = sum;
      }
  }
  for (long y = 0; y < h; ++y) {
    uint8_t* out = row(dest, size_t(y));
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint64_t sum = 0;
        for (long k = -ry; k <= ry; ++k) sum += horizontal[size_t((std::clamp(y + k, 0L, h - 1) * w + x) * 4 + c)];
        // Adding half the area rounds to the nearest: for a 3 x 3 box a sum of 1004 gives 1008 / 9
        // = 112, where plain division would give 111.
        out[x * 4 + c] = uint8_t((sum + area / 2) / area);
      }
  }
  return kvImageNoError;
}

vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const int16_t matrix[16],
                                           int32_t divisor) {
  if (src->width != dest->width || src->height != dest->height) return kvImageBufferSizeMismatch;
  if (divisor == 0) divisor = 1;
  for (size_t y = 0; y < src->height; ++y) {
    const uint8_t* in = row(src, y);
    uint8_t* out = row(dest, y);
    for (size_t x = 0; x < src->width; ++x) {
      // All four inputs are read before any output is written, which is what lets src and dest be
      // the same buffer. With divisor 256, an input of 200 times an entry of 512 gives 400,
      // clamped to 255.
      const int32_t p[4] = {in[x * 4], in[x * 4 + 1], in[x * 4 + 2], in[x * 4 + 3]};
      int32_t r[4];
      for (int j = 0; j < 4; ++j)
        r[j] = std::clamp((p[0] * matrix[j] + p[1] * matrix[4 + j] + p[2] * matrix[8 + j] + p[3] * matrix[12 + j]) /
                              divisor,
                          0, 255);
      for (int j = 0; j < 4; ++j) out[x * 4 + j] = uint8_t(r[j]);
    }
  }
  return kvImageNoError;
}
