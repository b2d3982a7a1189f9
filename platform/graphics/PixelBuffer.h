#pragma once
// Memory for whole bitmaps. A picture's pixels run to tens of megabytes, freshly mapped for
// each bitmap; asking for huge pages where the system offers them (Linux's transparent huge
// pages) turns thousands of page faults into a few dozen. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// `bytes` zeroed bytes.
std::vector<uint8_t> newPixelBuffer(size_t bytes);
