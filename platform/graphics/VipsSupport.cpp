#include "platform/graphics/VipsSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/PixelBuffer.h"

void initVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vexo") != 0) SystemLog::write("images: libvips did not start");
    // Loads read from our buffers without copying; a cached operation could outlive one.
    vips_cache_set_max(0);
  });
}

std::unique_lock<std::recursive_mutex> vipsProgramsLock() {
  static std::recursive_mutex programs;
  return std::unique_lock(programs);
}

void vipsRelease(VipsImage* image) {
  const auto programs = vipsProgramsLock();
  g_object_unref(image);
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

bool vipsToSRGB(VipsImage* in, VipsRef& out) {
  VipsRef srgb;
  if (vips_colourspace(in, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) return false;
  if (srgb.image->Bands != 3 && srgb.image->Bands != 4) return false;
  return vips_cast(srgb.image, out.out(), VIPS_FORMAT_UCHAR, nullptr) == 0;
}

std::vector<uint8_t> vipsJPEGData(VipsImage* srgb, double quality) {
  VipsRef flat;
  // Flattening an opaque picture changes no pixel, so only one with alpha pays for it.
  VipsImage* opaque = srgb;
  if (vips_image_hasalpha(srgb)) opaque = vips_flatten(srgb, flat.out(), nullptr) == 0 ? flat.image : nullptr;
  void* buffer = nullptr;
  size_t size = 0;
  const int q = std::clamp(int(quality * 100 + 0.5), 1, 100);
  if (!opaque || vips_jpegsave_buffer(opaque, &buffer, &size, "Q", q, "strip", TRUE, nullptr) != 0 || !buffer) {
    vips_error_clear();
    return {};
  }
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

bool vipsSourceOfFile(const std::string& path, VipsSourceRef& out) {
  auto opened = openRegularFile(path, O_RDONLY);
  if (!opened) return false;
  initVips();
  out.source = vips_source_new_from_descriptor(opened.value());  // the source keeps its own copy
  ::close(opened.value());
  if (!out.source) vips_error_clear();
  return out.source != nullptr;
}

namespace {
// Pictures up to this many pixels are read by the calling thread: handing them to the
// library's threads costs more than it saves.
constexpr int64_t kSmallPixels = int64_t(1) << 20;

bool isSmall(const VipsImage* image) { return int64_t(image->Xsize) * image->Ysize <= kSmallPixels; }

// Reads the image in the calling thread in strips of a few rows, top to bottom as a
// sequential decoder delivers them, handing each row to `row`: the library's buffers stay
// small, so they are reused rather than mapped afresh.
template <class Row>
bool readRows(VipsImage* image, const Row& row) {
  constexpr int kStripRows = 16;
  VipsRegion* region = vips_region_new(image);
  bool ok = region != nullptr;
  for (int top = 0; ok && top < image->Ysize; top += kStripRows) {
    VipsRect strip{0, top, image->Xsize, std::min(kStripRows, image->Ysize - top)};
    ok = vips_region_prepare(region, &strip) == 0;
    for (int y = top; ok && y < top + strip.height; ++y) row(y, VIPS_REGION_ADDR(region, 0, y));
  }
  if (region) g_object_unref(region);
  return ok;
}
}  // namespace

bool vipsPixels(VipsImage* image, std::vector<uint8_t>& out) {
  out = newPixelBuffer(VIPS_IMAGE_SIZEOF_IMAGE(image));
  if (isSmall(image)) {
    const size_t line = VIPS_IMAGE_SIZEOF_LINE(image);
    if (readRows(image, [&](int y, const VipsPel* p) { std::memcpy(&out[size_t(y) * line], p, line); })) return true;
    out.clear();
    return false;
  }
  // Written straight into the vector by the library's threads: no buffer of its own to copy.
  VipsRef target;
  target.image = vips_image_new_from_memory(out.data(), out.size(), image->Xsize, image->Ysize, image->Bands,
                                            image->BandFmt);
  if (!target.image || vips_image_write(image, target.image) != 0) {
    out.clear();
    return false;
  }
  return true;
}

bool vipsRGBAPixels(VipsImage* in, std::vector<uint8_t>& out, bool decodeOnly) {
  const auto kind = vips_image_guess_interpretation(in);
  const int bands = in->Bands;
  const bool plain = (decodeOnly || isSmall(in)) && in->BandFmt == VIPS_FORMAT_UCHAR &&
                     ((kind == VIPS_INTERPRETATION_sRGB && (bands == 3 || bands == 4)) ||
                      (kind == VIPS_INTERPRETATION_B_W && (bands == 1 || bands == 2)));
  if (!plain) {
    VipsRef rgba;
    return vipsToRGBA(in, rgba) && vipsPixels(rgba.image, out);
  }
  // 8-bit colour or grey: spread to RGBA row by row as it decodes, rather than through a
  // chain of operations and a buffer of the library's.
  const int width = in->Xsize;
  out = newPixelBuffer(size_t(width) * in->Ysize * 4);
  const bool grey = bands <= 2, alpha = bands == 2 || bands == 4;
  const bool ok = readRows(in, [&](int y, const VipsPel* p) {
    uint8_t* o = &out[size_t(y) * width * 4];
    for (int x = 0; x < width; ++x, p += bands, o += 4) {
      o[0] = p[0], o[1] = grey ? p[0] : p[1], o[2] = grey ? p[0] : p[2];
      o[3] = alpha ? p[bands - 1] : 255;
    }
  });
  if (!ok) out.clear();
  return ok;
}
