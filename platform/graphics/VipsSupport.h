#pragma once
// Private to platform/graphics: the image library's start and the small helpers its users
// here share. Include only from this folder's sources.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <vips/vips.h>

void initVips();

// The library compiles the vector programs of its resampling and blurring steps under a lock
// of its own but frees them without one, so a pipeline let go on one thread while another is
// being made there can corrupt the program memory (a crash freeing them). Making such a
// pipeline and letting go of any of our images hold this lock; reading pixels does not.
// Recursive: a release may come while a build holds it.
std::unique_lock<std::recursive_mutex> vipsProgramsLock();
// Lets go of one reference to an image of ours under that lock.
void vipsRelease(VipsImage* image);

// Owns one VipsImage reference.
struct VipsRef {
  VipsImage* image = nullptr;
  VipsRef() = default;
  VipsRef(const VipsRef&) = delete;
  VipsRef& operator=(const VipsRef&) = delete;
  ~VipsRef() {
    if (image) vipsRelease(image);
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
