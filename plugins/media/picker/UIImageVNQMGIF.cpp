/*
 * Turns GIF data into an animated image, thinning long animations towards the configured frame
 * limit.
 */
#include "plugins/media/picker/UIImageVNQMGIF.h"

#include <algorithm>

#include "platform/graphics/CGImageSource.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"

float sd_frameDurationAtIndex(size_t index, const CGImageSource& source) {
  float duration = 0.1f;
  if (auto p = source.propertiesAtIndex(index)) {
    if (p->gifUnclampedDelayTime) duration = float(*p->gifUnclampedDelayTime);
    else if (p->gifDelayTime) duration = float(*p->gifDelayTime);
  }
  // Delays under 0.011 s, zero included, play as 0.1 s.
  return duration < 0.011f ? 0.1f : duration;
}

std::shared_ptr<UIImage> sd_qm_animatedGIFWithData(const std::optional<std::vector<uint8_t>>& data) {
  if (!data) return nullptr;
  auto source = CGImageSourceCreateWithData(*data);
  const size_t n = source ? source->count() : 0;
  if (n <= 1) return UIImage::imageWithData(*data);
  int64_t max = VNQMImagePickerConfig::sharedInstance().gifPreviewMaxImagesCount();
  if (max == 0) max = 200;
  // Rounded to nearest, so the limit is approximate: with 200, 500 frames give (500 + 100) / 200 =
  // 3 and 167 are kept, while 299 give 1 and all stay.
  const size_t interval = std::max<size_t>(1, size_t((int64_t(n) + max / 2) / max));
  // A kept frame also stands for those skipped, but for three at most, so larger intervals play
  // faster.
  const size_t factor = std::min<size_t>(interval, 3);
  const double scale = UIScreen::mainScreen().scale();
  std::vector<std::shared_ptr<UIImage>> frames;
  double duration = 0;
  for (size_t i = 0; i < n; i += interval) {
    auto frame = source->createImageAtIndex(i);
    if (!frame) continue;  // a frame that does not decode is passed over
    duration += double(sd_frameDurationAtIndex(i, *source)) * double(factor);
    frames.push_back(UIImage::imageWithCGImage(frame, scale, UIImageOrientation::Up));
  }
  // Still zero only when no frame decoded.
  if (duration == 0) duration = double(n) * 0.1;
  return UIImage::animatedImageWithImages(frames, duration);
}
