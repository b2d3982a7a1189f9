#include "editor/photo/filters/YRFilterBarSmallImage.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGImageScaling.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<UIImage> YRFilterBarSmallImage(const std::shared_ptr<UIImage>& image, double screenScale) {
  if (!image) return nullptr;
  const CGSize size = image->size();
  auto pixels = image->uprightCGImage();
  if (!pixels || !(size.width > 0) || !(size.height > 0)) return nullptr;
  const double w = std::max(1.0, std::floor(std::min(100 * screenScale, size.width)));
  // The whole part of the scaled height, which is 0 for a picture over w times wider than high.
  const double h = std::max(1.0, std::floor(size.height * w / size.width));
  auto small = CGImageCreateScaled(*pixels, int(w), int(h));
  return small ? UIImage::imageWithCGImage(std::move(small), 1) : nullptr;
}
