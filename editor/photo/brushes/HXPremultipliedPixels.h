#pragma once
// The premultiplied RGBA buffers (alpha last, 8 bits, rows top to bottom) in which the image
// operations work on pixels, and back to bitmaps. Pure; any thread.
#include <cstdint>
#include <memory>
#include <vector>

class CGImage;

// The bitmap drawn the platform's way into a new buffer of its pixel size; empty when no
// buffer can be made.
std::vector<uint8_t> HXPremultipliedRGBA(const CGImage& bitmap);
// A buffer as a bitmap described by its real layout (premultiplied, alpha last).
std::shared_ptr<CGImage> HXBitmapOfPremultipliedRGBA(int width, int height, std::vector<uint8_t> rgba);
