/*
 * Fits a picture inside a canvas of the requested size by scaling both sides with one factor and
 * centring the result.
 */
#include "plugins/media/shared/UIImageHXScaleToFit.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<UIImage> HXME_scaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  if (!image || image->size() == size) return image;
  auto pixels = image->uprightCGImage();
  if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) return nullptr;
  const double pw = pixels->width(), ph = pixels->height();
  // The smaller factor keeps the whole picture visible: 4000 x 3000 into 1080 x 1080 takes 0.27,
  // not 0.36, and draws 1080 x 810.
  const float f = std::min(float(size.width / pw), float(size.height / ph));
  const double w = std::round(float(pw * f)), h = std::round(float(ph * f));
  // Offsets are cut to whole points: a spare 270 gives 135, a spare 5 gives 2.
  const CGRect rect = CGRectMake(std::trunc((size.width - w) * 0.5), std::trunc((size.height - h) * 0.5), w, h);
  CGContext context(size, image->scale());
  context.drawImage(*pixels, rect);
  auto drawn = context.makeImage();
  return drawn ? UIImage::imageWithCGImage(drawn, image->scale()) : nullptr;
}
