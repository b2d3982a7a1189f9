#pragma once
// Private to platform/graphics: the image library's start and the small helpers its users
// here share. Include only from this folder's sources.
#include <string>
#include <utility>
#include <vector>

#include <vips/vips.h>

void initVips();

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
  VipsImage* release() { return std::exchange(image, nullptr); }
};

// Owns one VipsSource reference.
struct VipsSourceRef {
  VipsSource* source = nullptr;
  VipsSourceRef() = default;
  VipsSourceRef(const VipsSourceRef&) = delete;
  VipsSourceRef& operator=(const VipsSourceRef&) = delete;
  ~VipsSourceRef() {
    if (source) g_object_unref(source);
  }
};

// A source reading the regular file at `path` through a descriptor we opened: opened by
// name, the library would wait on a fifo, and would read a name ending in "[...]" as
// another file with load options. False (no source) for anything else.
bool vipsSourceOfFile(const std::string& path, VipsSourceRef& out);

// The library's last error text (cleared), or `fallback` when it has none.
std::string vipsErrorText(const char* fallback);
// Any decoded image as 8-bit sRGB with alpha.
bool vipsToRGBA(VipsImage* in, VipsRef& out);
// Any decoded image as 8-bit sRGB, with alpha only where it has it: the same colours as
// vipsToRGBA without a band that would be all opaque.
bool vipsToSRGB(VipsImage* in, VipsRef& out);
// The image's pixels; false when the library cannot write them out.
bool vipsPixels(VipsImage* image, std::vector<uint8_t>& out);
// An sRGB image, its alpha (if any) flattened onto black, encoded as a JPEG of `quality` (0 to 1), with no
// metadata; empty when it cannot be.
std::vector<uint8_t> vipsJPEGData(VipsImage* srgb, double quality);
// vipsToRGBA's pixels. `decodeOnly`: `in` is a loader's own output, which decodes in one
// thread anyway, so it is read in this one whatever its size.
bool vipsRGBAPixels(VipsImage* in, std::vector<uint8_t>& out, bool decodeOnly = false);
