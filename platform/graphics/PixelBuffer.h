#pragma once
// Memory for whole bitmaps. A picture's pixels run to tens of megabytes, freshly mapped for
// each bitmap; asking for huge pages where the system offers them (Linux's transparent huge
// pages) turns thousands of page faults into a few dozen. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// `bytes` zeroed bytes.
std::vector<uint8_t> newPixelBuffer(size_t bytes);
// Room for `bytes` bytes, none of them there yet: for a caller that appends every byte, so
// none is written twice.
std::vector<uint8_t> reservedPixelBuffer(size_t bytes);
