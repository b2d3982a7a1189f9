#include "plugins/core/file/ImageFixtures.h"

#include <vips/vips.h>

std::vector<uint8_t> makeTestImage(int width, int height, const std::string& format, int orientation) {
  static const bool started = VIPS_INIT("vexo-tests") == 0;
  if (!started) return {};
  VipsImage* black = nullptr;
  if (vips_black(&black, width, height, "bands", 3, nullptr) != 0) return {};
  if (orientation) vips_image_set_int(black, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t length = 0;
  int rc = format == "png" ? vips_pngsave_buffer(black, &buffer, &length, nullptr)
                           : vips_jpegsave_buffer(black, &buffer, &length, nullptr);
  g_object_unref(black);
  if (rc != 0) return {};
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  g_free(buffer);
  return out;
}
