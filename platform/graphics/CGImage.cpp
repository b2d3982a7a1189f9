#include "platform/graphics/CGImage.h"

#include <mutex>

#include <vips/vips.h>

#include "platform/graphics/VipsSupport.h"

namespace {
std::string vipsErrorText() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  return text.empty() ? "cannot decode image" : text;
}

// Any decoded image as 8-bit sRGB with alpha.
bool toRGBA(VipsImage* in, VipsRef& out) {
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

std::shared_ptr<CGImage> region(const std::vector<uint8_t>& all, int width, int top, int height) {
  auto begin = all.begin() + size_t(top) * width * 4;
  return std::make_shared<CGImage>(width, height, std::vector<uint8_t>(begin, begin + size_t(height) * width * 4));
}

void setError(NSError* error, const std::string& text) {
  if (error) *error = NSError::make("CGImage", -1, text);
}
}  // namespace

std::shared_ptr<CGImage> CGImage::withPixels(int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return nullptr;
  return std::make_shared<CGImage>(width, height, std::move(rgba));
}

std::optional<CGImage::Decoded> CGImage::decode(const std::vector<uint8_t>& data, bool allFrames, NSError* error) {
  initVips();
  if (data.empty()) {
    setError(error, "no image data");
    return std::nullopt;
  }
  // Only the loaders of multi-page formats take the page count.
  const char* loader = vips_foreign_find_load_buffer(data.data(), data.size());
  const std::string name = loader ? loader : "";
  const bool paged = name.find("gif") != std::string::npos || name.find("webp") != std::string::npos ||
                     name.find("tiff") != std::string::npos || name.find("heif") != std::string::npos;
  VipsRef loaded;
  loaded.image = allFrames && paged ? vips_image_new_from_buffer(data.data(), data.size(), "", "n", -1, nullptr)
                                    : vips_image_new_from_buffer(data.data(), data.size(), "", nullptr);
  if (!loaded.image) {
    setError(error, vipsErrorText());
    return std::nullopt;
  }
  Decoded out;
  int orientation = 1;
  if (vips_image_get_typeof(loaded.image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(loaded.image, VIPS_META_ORIENTATION, &orientation) == 0 && orientation >= 1 && orientation <= 8)
    out.exifOrientation = orientation;
  VipsRef rgba;
  if (!toRGBA(loaded.image, rgba)) {
    setError(error, vipsErrorText());
    return std::nullopt;
  }
  size_t size = 0;
  void* memory = vips_image_write_to_memory(rgba.image, &size);
  if (!memory) {
    setError(error, vipsErrorText());
    return std::nullopt;
  }
  std::vector<uint8_t> all(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + size);
  g_free(memory);
  const int width = rgba.image->Xsize, height = rgba.image->Ysize;
  int pageHeight = vips_image_get_page_height(loaded.image);
  if (!allFrames || pageHeight <= 0 || height % pageHeight != 0) pageHeight = height;
  const int pages = height / pageHeight;
  int* delays = nullptr;
  int delayCount = 0;
  if (pages > 1 && vips_image_get_typeof(loaded.image, "delay"))
    vips_image_get_array_int(loaded.image, "delay", &delays, &delayCount);
  for (int i = 0; i < pages; ++i) {
    out.frames.push_back(region(all, width, i * pageHeight, pageHeight));
    // Frames without a usable delay show for a tenth of a second, as browsers do.
    double ms = i < delayCount && delays[i] > 10 ? delays[i] : 100;
    out.durations.push_back(pages > 1 ? ms / 1000 : 0);
  }
  return out;
}

std::array<uint8_t, 4> CGImage::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<const CGImage> CGImage::upright(int exifOrientation) const {
  auto self = std::make_shared<const CGImage>(*this);
  if (exifOrientation <= 1 || exifOrientation > 8) return self;
  const int w = width_, h = height_;
  const bool swap = exifOrientation >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  std::vector<uint8_t> out(pixels_.size());
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int sx = x, sy = y;  // source pixel for output (x, y)
      switch (exifOrientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
      }
      std::copy_n(&pixels_[(size_t(sy) * w + sx) * 4], 4, &out[(size_t(y) * ow + x) * 4]);
    }
  return std::make_shared<const CGImage>(ow, oh, std::move(out));
}

namespace {
std::vector<uint8_t> encode(const CGImage& image, bool png, double quality) {
  initVips();
  VipsRef in, flat;
  in.image = vips_image_new_from_memory(image.pixels().data(), image.pixels().size(), image.width(), image.height(), 4,
                                        VIPS_FORMAT_UCHAR);
  if (!in.image) return {};
  void* buffer = nullptr;
  size_t size = 0;
  int failed = 0;
  if (png) {
    failed = vips_pngsave_buffer(in.image, &buffer, &size, nullptr);
  } else {
    int q = std::clamp(int(quality * 100 + 0.5), 1, 100);
    failed = vips_flatten(in.image, flat.out(), nullptr) || vips_jpegsave_buffer(flat.image, &buffer, &size, "Q", q, nullptr);
  }
  if (failed || !buffer) {
    vips_error_clear();
    return {};
  }
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}
}  // namespace

std::vector<uint8_t> CGImage::pngData() const { return encode(*this, true, 1); }

std::vector<uint8_t> CGImage::jpegData(double quality) const { return encode(*this, false, quality); }
