#pragma once
// A colour matrix applied to a picture's premultiplied RGBA pixels. Pure; any thread.
#include <memory>

class UIImage;

class HXImageUtil {
 public:
  // Each pixel's R', G', B', A' = row · (R, G, B, A, 1) for the four rows of five numbers,
  // truncated and clamped to 0..255; null without an image.
  static std::shared_ptr<UIImage> hx_imageWithImage(const std::shared_ptr<UIImage>& image, const float colorMatrix[20]);
};
