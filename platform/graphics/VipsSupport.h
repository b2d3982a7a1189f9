#pragma once
// Private to platform/graphics: the image library's start-up and an owner of one of its
// images. Any thread.
#include <mutex>

#include <vips/vips.h>

inline void initVips() {
  static std::once_flag once;
  std::call_once(once, [] { VIPS_INIT("vexo"); });
}

// Owns one VipsImage reference.
struct VipsRef {
  VipsImage* image = nullptr;
  VipsRef() = default;
  VipsRef(const VipsRef&) = delete;
  VipsRef& operator=(const VipsRef&) = delete;
  ~VipsRef() {
    if (image) g_object_unref(image);
  }
  VipsImage** out() { return &image; }
};
