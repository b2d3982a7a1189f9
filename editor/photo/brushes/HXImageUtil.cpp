#include "editor/photo/brushes/HXImageUtil.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/photo/brushes/HXPremultipliedPixels.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<UIImage> HXImageUtil::hx_imageWithImage(const std::shared_ptr<UIImage>& image,
                                                        const float colorMatrix[20]) {
  auto bitmap = image ? image->CGImage() : nullptr;
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return nullptr;
  // Drawn at its point size times its scale: the bitmap's own pixels.
  std::vector<uint8_t> px = HXPremultipliedRGBA(*bitmap);  // R, G, B, A premultiplied
  if (px.empty()) return nullptr;
  const float* m = colorMatrix;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const float r = px[i], g = px[i + 1], b = px[i + 2], a = px[i + 3];
    for (int row = 0; row < 4; ++row) {
      const float* k = m + row * 5;
      const long v = long(std::trunc(k[0] * r + k[1] * g + k[2] * b + k[3] * a + k[4]));
      px[i + row] = uint8_t(std::clamp(v, 0L, 255L));
    }
  }
  // The buffer is premultiplied RGBA with alpha last: the result says so, whatever layout
  // the source had (else red and blue swap on pictures stored alpha first).
  auto result = HXBitmapOfPremultipliedRGBA(bitmap->width(), bitmap->height(), std::move(px));
  return result ? UIImage::imageWithCGImage(result) : nullptr;
}
