#include "platform/core/media/VNImageCategories.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/media/VNImage.h"
#include "platform/core/media/VNImageImpl.h"
#include "platform/graphics/ImageSignature.h"

namespace {
// Owns one libvips reference until it is handed on.
struct Ref {
  VipsImage* image = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (image) g_object_unref(image);
  }
  VipsImage* release() { return std::exchange(image, nullptr); }
};

int pixels(double length) { return std::max(1, static_cast<int>(std::lround(length))); }

std::optional<VNImage> failed() {
  vips_error_clear();
  return std::nullopt;
}

// 8-bit sRGB or grey, as the encoders take it.
bool prepareForSaving(VipsImage* in, Ref& out) {
  const auto kind = vips_image_get_interpretation(in);
  if ((kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_B_W) &&
      vips_image_get_format(in) == VIPS_FORMAT_UCHAR)
    return vips_copy(in, &out.image, nullptr) == 0;
  return vips_colourspace(in, &out.image, VIPS_INTERPRETATION_sRGB, nullptr) == 0;
}

std::optional<std::vector<uint8_t>> takeBuffer(void* buffer, size_t length) {
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  g_free(buffer);
  return out;
}
}  // namespace

int64_t vn_imageFormat(const std::vector<uint8_t>& data) {
  using namespace std::string_literals;
  if (imageSignatureHasBytes(data, 0, "\xFF\xD8\xFF")) return VNImageFormatJPEG;
  if (imageSignatureHasBytes(data, 0, "\x89PNG")) return VNImageFormatPNG;
  if (imageSignatureHasBytes(data, 0, "GIF8")) return VNImageFormatGIF;
  if (imageSignatureHasBytes(data, 0, "II*\0"s) || imageSignatureHasBytes(data, 0, "MM\0*"s)) return VNImageFormatTIFF;
  if (imageSignatureIsWebP(data)) return VNImageFormatWebP;
  const auto brand = imageSignatureISOBrand(data);
  if (brand && (*brand == "heic" || *brand == "heix" || *brand == "mif1")) return VNImageFormatHEIC;
  return VNImageFormatUndefined;
}

bool shouldCompress(const VNImage& image) { return image.width() > VNImageMaxWorkingWidth; }

std::optional<VNImage> imageFromeData(const std::vector<uint8_t>& data, double scaleToWidth) {
  vn_vipsStart();
  if (data.empty()) return std::nullopt;
  Ref header;
  header.image = vips_image_new_from_buffer(data.data(), data.size(), "", nullptr);
  if (!header.image || !vn_withinPixelLimit(header.image)) return failed();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data);
  Ref out;
  // VIPS_SIZE_DOWN never enlarges; the height is no limit. The picture stays lazy (it holds
  // the bytes it reads), so a later scale decodes the file straight at its final size.
  if (vips_thumbnail_buffer(const_cast<uint8_t*>(bytes->data()), bytes->size(), &out.image, pixels(scaleToWidth),
                            "height", VIPS_MAX_COORD, "size", VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr) != 0)
    return failed();
  return vn_imageOf(out.release(), std::move(bytes));
}

VNImage adjustOrientationUp(const VNImage& image) {
  if (image.orientation() == 1) return image;
  Ref out;
  if (vips_autorot(image.impl().image, &out.image, nullptr) != 0) {
    vips_error_clear();
    return image;
  }
  return vn_imageOf(out.release(), image.impl().source, true);
}

std::optional<VNImage> rotationWithAngle(const VNImage& image, double angle, CGSize withZoom) {
  const int turn = static_cast<int>(angle);
  const int width = pixels(withZoom.width), height = pixels(withZoom.height);
  const auto& impl = image.impl();
  Ref scaled;
  if (width == image.width() && height == image.height()) {
    scaled.image = impl.image;
    g_object_ref(scaled.image);
  } else if (impl.source) {
    // Still the file's own decode: decode straight at the smaller size (shrink-on-load).
    if (vips_thumbnail_buffer(const_cast<uint8_t*>(impl.source->data()), impl.source->size(), &scaled.image, width,
                              "height", height, "size", VIPS_SIZE_FORCE, "no_rotate", impl.upright ? FALSE : TRUE,
                              nullptr) != 0)
      return failed();
  } else {
    const double hscale = static_cast<double>(width) / static_cast<double>(image.width());
    const double vscale = static_cast<double>(height) / static_cast<double>(image.height());
    if (vips_resize(impl.image, &scaled.image, hscale, "vscale", vscale, nullptr) != 0) return failed();
  }
  // The scale may round a pixel off; the asked size wins.
  if (vips_image_get_width(scaled.image) != width || vips_image_get_height(scaled.image) != height) {
    Ref exact;
    if (vips_gravity(scaled.image, &exact.image, VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height, "extend",
                     VIPS_EXTEND_COPY, nullptr) != 0)
      return failed();
    std::swap(scaled.image, exact.image);
  }
  VipsAngle vipsAngle = VIPS_ANGLE_D0;
  if (turn == 90) vipsAngle = VIPS_ANGLE_D90;
  else if (turn == 180) vipsAngle = VIPS_ANGLE_D180;
  else if (turn == 270) vipsAngle = VIPS_ANGLE_D270;
  if (vipsAngle == VIPS_ANGLE_D0 || static_cast<double>(turn) != angle) {
    const bool sameAsSource = scaled.image == impl.image;
    return vn_imageOf(scaled.release(), sameAsSource ? impl.source : nullptr, sameAsSource && impl.upright);
  }
  Ref turned;
  if (vips_rot(scaled.image, &turned.image, vipsAngle, nullptr) != 0) return failed();
  return vn_imageOf(turned.release());
}

std::optional<VNImage> imageByCroppingToRect(const VNImage& image, CGRect rect) {
  const double w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
  const double x0 = std::clamp(std::round(std::min(rect.origin.x, rect.origin.x + rect.size.width)), 0.0, w);
  const double y0 = std::clamp(std::round(std::min(rect.origin.y, rect.origin.y + rect.size.height)), 0.0, h);
  const double x1 = std::clamp(std::round(std::max(rect.origin.x, rect.origin.x + rect.size.width)), 0.0, w);
  const double y1 = std::clamp(std::round(std::max(rect.origin.y, rect.origin.y + rect.size.height)), 0.0, h);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return image;
  Ref out;
  if (vips_extract_area(image.impl().image, &out.image, static_cast<int>(x0), static_cast<int>(y0),
                        static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), nullptr) != 0)
    return failed();
  return vn_imageOf(out.release());
}

std::optional<std::vector<uint8_t>> VNImagePNGRepresentation(const VNImage& image) {
  Ref ready;
  void* buffer = nullptr;
  size_t length = 0;
  if (!prepareForSaving(image.impl().image, ready) ||
      vips_pngsave_buffer(ready.image, &buffer, &length, "compression", 6, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  return takeBuffer(buffer, length);
}

std::optional<std::vector<uint8_t>> VNImageJPEGRepresentation(const VNImage& image, double compressionQuality) {
  Ref ready, flat;
  void* buffer = nullptr;
  size_t length = 0;
  const int q = std::clamp(static_cast<int>(std::lround(compressionQuality * 100)), 1, 100);
  if (!prepareForSaving(image.impl().image, ready)) return std::nullopt;
  VipsImage* input = ready.image;
  if (vips_image_hasalpha(input)) {
    double white[3] = {255, 255, 255};
    VipsArrayDouble* background = vips_array_double_new(white, vips_image_get_bands(input) > 2 ? 3 : 1);
    const int ok = vips_flatten(input, &flat.image, "background", background, nullptr);
    vips_area_unref(VIPS_AREA(background));
    if (ok != 0) {
      vips_error_clear();
      return std::nullopt;
    }
    input = flat.image;
  }
  if (vips_jpegsave_buffer(input, &buffer, &length, "Q", q, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  return takeBuffer(buffer, length);
}

std::optional<std::vector<uint8_t>> compressImageData(const std::vector<uint8_t>& data, size_t toMaxSize) {
  if (data.size() <= toMaxSize) return data;
  auto image = VNImage::imageWithData(data);
  if (!image) return std::nullopt;
  for (int step = 9; step >= 1; --step) {
    auto jpeg = VNImageJPEGRepresentation(*image, step / 10.0);
    if (jpeg && jpeg->size() <= toMaxSize) return jpeg;
  }
  for (double width = image->width() * 0.75; width >= 1; width *= 0.75) {
    auto smaller = imageFromeData(data, std::floor(width));
    auto jpeg = smaller ? VNImageJPEGRepresentation(*smaller, 0.5) : std::nullopt;
    if (jpeg && jpeg->size() <= toMaxSize) return jpeg;
  }
  return std::nullopt;
}
