#pragma once
// The two image-processing operations of the platform's vImage that the editors use, as
// exact integer loops over 8-bit, four-channel buffers (channel order is the caller's).
// Pure functions over caller-owned buffers; any thread.
#include <cstddef>
#include <cstdint>

struct vImage_Buffer {
  void* data = nullptr;
  size_t height = 0, width = 0;
  size_t rowBytes = 0;
};

// kvImageEdgeExtend: pixels past the edges repeat the edge pixels.
inline constexpr uint32_t kvImageEdgeExtend = 8;
using vImage_Error = int64_t;
inline constexpr vImage_Error kvImageNoError = 0;
inline constexpr vImage_Error kvImageInvalidKernelSize = -21767;
inline constexpr vImage_Error kvImageBufferSizeMismatch = -21772;

// Each channel becomes the mean of the kernelWidth x kernelHeight box around it (odd sizes;
// the sum divided with rounding to the nearest). src and dest must not overlap.
vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, uint32_t kernelHeight,
                                        uint32_t kernelWidth, uint32_t flags);
// Each pixel as a row vector times the 4 x 4 matrix (row i is input channel i), divided by
// the divisor (truncated toward zero) and clamped to 0..255. src and dest may be the same.
vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const int16_t matrix[16],
                                           int32_t divisor);
