#include "platform/graphics/VipsSupport.h"

#include <mutex>

#include "platform/foundation/SystemLog.h"

void initVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vexo") != 0) SystemLog::write("images: libvips did not start");
    // Loads read from our buffers without copying; a cached operation could outlive one.
    vips_cache_set_max(0);
  });
}

std::string vipsErrorText(const char* fallback) {
  std::string text = vips_error_buffer();
  vips_error_clear();
  return text.empty() ? fallback : text;
}

bool vipsToRGBA(VipsImage* in, VipsRef& out) {
  VipsRef srgb, withAlpha;
  if (vips_colourspace(in, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) return false;
  VipsImage* current = srgb.image;
  if (current->Bands == 3) {
    if (vips_bandjoin_const1(current, withAlpha.out(), 255.0, nullptr)) return false;
    current = withAlpha.image;
  } else if (current->Bands != 4) {
    return false;
  }
  return vips_cast(current, out.out(), VIPS_FORMAT_UCHAR, nullptr) == 0;
}

bool vipsPixels(VipsImage* image, std::vector<uint8_t>& out) {
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image, &size);
  if (!memory) return false;
  out.assign(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + size);
  g_free(memory);
  return true;
}
