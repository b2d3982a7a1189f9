#pragma once
// Test support for the location tests that read drawn pictures: one pixel's components,
// 0..255, as the picture stores them.
class CGImage;

struct ImagePixel {
  int r, g, b, a;
};

// The pixel at (x, y), in the picture's pixels, truncated to whole ones.
ImagePixel pixelAt(const CGImage& image, double x, double y);
