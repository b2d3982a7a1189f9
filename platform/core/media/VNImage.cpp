#include "platform/core/media/VNImage.h"

#include <mutex>

#include "platform/core/media/VNImageImpl.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/SystemLog.h"

void vn_vipsStart() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vexo") != 0) SystemLog::write("images: libvips did not start");
    // Loads read from our buffers without copying; a cached operation could outlive one.
    vips_cache_set_max(0);
  });
}

VNImage vn_imageOf(VipsImage* image, std::shared_ptr<const std::vector<uint8_t>> source, bool upright) {
  return VNImage(std::make_shared<const VNImage::Impl>(image, std::move(source), upright));
}

std::optional<VNImage> VNImage::imageWithData(const std::vector<uint8_t>& data) {
  vn_vipsStart();
  if (data.empty()) return std::nullopt;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data);
  VipsImage* image = vips_image_new_from_buffer(bytes->data(), bytes->size(), "", nullptr);
  if (!image) {
    vips_error_clear();
    return std::nullopt;
  }
  if (!vn_withinPixelLimit(image)) {
    g_object_unref(image);
    return std::nullopt;
  }
  return vn_imageOf(image, std::move(bytes));
}

bool vn_withinPixelLimit(const VipsImage* image) {
  return int64_t(image->Xsize) * int64_t(image->Ysize) <= ResourceLimits::current().picturePixels;
}

int64_t VNImage::width() const { return vips_image_get_width(impl_->image); }
int64_t VNImage::height() const { return vips_image_get_height(impl_->image); }

int VNImage::orientation() const {
  int value = 1;
  if (vips_image_get_typeof(impl_->image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(impl_->image, VIPS_META_ORIENTATION, &value) == 0 && value >= 1 && value <= 8)
    return value;
  return 1;
}

bool VNImage::hasAlpha() const { return vips_image_hasalpha(impl_->image); }

std::vector<uint8_t> VNImage::rgbaPixels() const {
  VipsImage* srgb = nullptr;
  VipsImage* rgba = nullptr;
  std::vector<uint8_t> out;
  if (vips_colourspace(impl_->image, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) == 0) {
    int ok = vips_image_hasalpha(srgb) ? vips_cast_uchar(srgb, &rgba, nullptr)
                                        : vips_bandjoin_const1(srgb, &rgba, 255, nullptr);
    if (ok == 0) {
      size_t size = 0;
      if (void* memory = vips_image_write_to_memory(rgba, &size)) {
        out.assign(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + size);
        g_free(memory);
      }
    }
  }
  if (rgba) g_object_unref(rgba);
  if (srgb) g_object_unref(srgb);
  vips_error_clear();
  return out;
}
