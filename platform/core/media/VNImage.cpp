/*
 * Forwards a picture's questions to the image inside its shared Impl, which must not be null; only
 * vn_imageOf decides whether the data gives a picture at all.
 */
#include "platform/core/media/VNImage.h"

#include "platform/core/media/VNImageImpl.h"

std::optional<VNImage> VNImage::imageWithData(const std::vector<uint8_t>& data) {
  return vn_imageOf(LazyImage::withData(data));
}

int64_t VNImage::width() const { return impl_->image.width(); }
int64_t VNImage::height() const { return impl_->image.height(); }
int VNImage::orientation() const { return impl_->image.orientation(); }
bool VNImage::hasAlpha() const { return impl_->image.hasAlpha(); }
std::vector<uint8_t> VNImage::rgbaPixels() const { return impl_->image.rgbaPixels(); }
