/*
 * Wraps immutable libvips images behind shared pointers; an operation builds a new image on top of
 * the old one and leaves that unchanged. withData and thumbnailWithData keep the file's bytes
 * beside the image, upright passes them on, and scaled, rotated and cropped drop them. scaled
 * looks at those bytes to choose between decoding the file again and resizing pixels. The
 * functions that take raw bytes call initVips first, and the other methods rely on that. Failures
 * clear the library's error text and return nullopt, an empty vector or, from upright, the picture
 * itself.
 */
#include "platform/graphics/LazyImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/ResourceLimits.h"
#include "platform/graphics/VipsSupport.h"

// Owns one image reference and gives it up once, in the destructor. A copy would release the same
// reference twice, so copying is deleted.
struct LazyImage::Impl {
  // Takes over one reference to `image`.
  Impl(VipsImage* image, std::shared_ptr<const std::vector<uint8_t>> source, bool upright)
      : image(image), source(std::move(source)), upright(upright) {}
  // The body runs before the members are destroyed, so the image lets go before the bytes it may
  // still read from are freed.
  ~Impl() { vipsRelease(image); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  VipsImage* const image;
  // The file's bytes while `image` is still their decode, at full size or scaled (turned
  // upright when `upright`), so a scale can decode straight at the final size.
  const std::shared_ptr<const std::vector<uint8_t>> source;
  const bool upright;
};

namespace {
// The library appends to its error text until it is cleared, so a failing path ends here to keep
// old messages from piling up.
template <typename T>
std::optional<T> failed() {
  vips_error_clear();
  return std::nullopt;
}

// The orientation tag, 1 when it has none or an unusable one.
int orientationOf(VipsImage* image) {
  int value = 1;
  // Asking for the type first avoids an error message for a picture without the tag. A stored 0 or
  // 9 falls through to 1.
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &value) == 0 && value >= 1 && value <= 8)
    return value;
  return 1;
}

bool withinPixelLimit(const VipsImage* image) {
  // Widened before multiplying: 100000 x 100000 is ten billion, which a 32-bit product can't hold.
  return int64_t(image->Xsize) * int64_t(image->Ysize) <= ResourceLimits::current().picturePixels;
}

// 8-bit sRGB or grey, as the encoders take it.
bool prepareForSaving(VipsImage* in, VipsRef& out) {
  const auto kind = vips_image_get_interpretation(in);
  if ((kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_B_W) &&
      vips_image_get_format(in) == VIPS_FORMAT_UCHAR)
    return vips_copy(in, out.out(), nullptr) == 0;
  return vips_colourspace(in, out.out(), VIPS_INTERPRETATION_sRGB, nullptr) == 0;
}

std::vector<uint8_t> takeBuffer(void* buffer, size_t length) {
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  g_free(buffer);
  return out;
}
}  // namespace

std::optional<LazyImage::Header> LazyImage::readHeader(const std::vector<uint8_t>& data) {
  initVips();
  if (data.empty()) return std::nullopt;
  VipsRef image;
  // The image goes away with this function, before the caller's `data` can, so the bytes need no
  // copy here.
  image.image = vips_image_new_from_buffer(data.data(), data.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (!image.image) return failed<Header>();
  Header header;
  header.width = vips_image_get_width(image.image);
  header.height = vips_image_get_height(image.image);
  header.hasAlpha = vips_image_hasalpha(image.image);
  header.orientation = orientationOf(image.image);
  return header;
}

std::optional<LazyImage> LazyImage::withData(const std::vector<uint8_t>& data) {
  initVips();
  if (data.empty()) return std::nullopt;
  // The library reads the buffer in place and late, so the bytes are copied into shared storage
  // that lives as long as the picture. Moving the pointer later doesn't move the bytes.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data);
  VipsRef image;
  image.image = vips_image_new_from_buffer(bytes->data(), bytes->size(), "", nullptr);
  if (!image.image || !withinPixelLimit(image.image)) return failed<LazyImage>();
  return LazyImage(std::make_shared<const Impl>(image.release(), std::move(bytes), false));
}

std::optional<LazyImage> LazyImage::thumbnailWithData(const std::vector<uint8_t>& data, int width) {
  initVips();
  if (data.empty()) return std::nullopt;
  VipsRef header;
  // The limit is checked against the file's full size, not the thumbnail's: a 100000 x 100000 file
  // asked for at 100 wide is refused.
  header.image = vips_image_new_from_buffer(data.data(), data.size(), "", nullptr);
  if (!header.image || !withinPixelLimit(header.image)) return failed<LazyImage>();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data);
  VipsRef out;
  // VIPS_SIZE_DOWN never enlarges; the height is no limit. The picture stays lazy (it holds
  // the bytes it reads), so a later scale decodes the file straight at its final size.
  const auto programs = vipsProgramsLock();
  // An 80 x 60 file asked for at 40 becomes 40 x 30, and at 400 stays 80 x 60. The cast only
  // satisfies the C signature.
  if (vips_thumbnail_buffer(const_cast<uint8_t*>(bytes->data()), bytes->size(), out.out(), std::max(1, width), "height",
                            VIPS_MAX_COORD, "size", VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr) != 0)
    return failed<LazyImage>();
  return LazyImage(std::make_shared<const Impl>(out.release(), std::move(bytes), false));
}

int64_t LazyImage::width() const { return vips_image_get_width(impl_->image); }
int64_t LazyImage::height() const { return vips_image_get_height(impl_->image); }

int LazyImage::orientation() const { return orientationOf(impl_->image); }

bool LazyImage::hasAlpha() const { return vips_image_hasalpha(impl_->image); }

// The source goes along with `upright` set, so a later scale can decode the file again and turn it
// in the same step. The turned image no longer has the tag, so a second call returns the picture
// as it is.
LazyImage LazyImage::upright() const {
  if (orientation() == 1) return *this;
  VipsRef out;
  if (vips_autorot(impl_->image, out.out(), nullptr) != 0) {
    vips_error_clear();
    return *this;
  }
  return LazyImage(std::make_shared<const Impl>(out.release(), impl_->source, true));
}

std::optional<LazyImage> LazyImage::scaled(int width, int height) const {
  width = std::max(1, width), height = std::max(1, height);
  // Returning this picture, not a new one, also keeps its source for a later scale.
  if (width == this->width() && height == this->height()) return *this;
  VipsRef out;
  const auto programs = vipsProgramsLock();
  // The forced size ignores the aspect ratio. For an upright picture the decode applies the tag,
  // so width and height mean the turned picture: an 80 x 60 file with tag 6 is 60 x 80 upright and
  // can be asked for at 15 x 20.
  if (impl_->source) {
    // Still the file's own decode: decode straight at the smaller size (shrink-on-load).
    if (vips_thumbnail_buffer(const_cast<uint8_t*>(impl_->source->data()), impl_->source->size(), out.out(), width,
                              "height", height, "size", VIPS_SIZE_FORCE, "no_rotate", impl_->upright ? FALSE : TRUE,
                              nullptr) != 0)
      return failed<LazyImage>();
  } else {
    // Each axis has its own factor, as the asked shape may differ: 15 x 20 to 7 x 9 scales by
    // about 0.467 and 0.45.
    const double hscale = static_cast<double>(width) / static_cast<double>(this->width());
    const double vscale = static_cast<double>(height) / static_cast<double>(this->height());
    if (vips_resize(impl_->image, out.out(), hscale, "vscale", vscale, nullptr) != 0) return failed<LazyImage>();
  }
  // The scale may round a pixel off; the asked size wins.
  if (vips_image_get_width(out.image) != width || vips_image_get_height(out.image) != height) {
    VipsRef exact;
    // Anchored at the top left: a surplus row or column is cut from the right or bottom, and a
    // missing one repeats the edge pixels.
    if (vips_gravity(out.image, exact.out(), VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height, "extend",
                     VIPS_EXTEND_COPY, nullptr) != 0)
      return failed<LazyImage>();
    std::swap(out.image, exact.image);
  }
  // Without a source, the next scale resizes these pixels and doesn't go back to the file.
  return LazyImage(std::make_shared<const Impl>(out.release(), nullptr, false));
}

std::optional<LazyImage> LazyImage::rotated(int quarterTurns) const {
  static constexpr VipsAngle angles[] = {VIPS_ANGLE_D90, VIPS_ANGLE_D180, VIPS_ANGLE_D270};
  // Zero turns are refused, not treated as a copy, and the check keeps the index below within the
  // three angles.
  if (quarterTurns < 1 || quarterTurns > 3) return std::nullopt;
  VipsRef out;
  if (vips_rot(impl_->image, out.out(), angles[quarterTurns - 1], nullptr) != 0) return failed<LazyImage>();
  return LazyImage(std::make_shared<const Impl>(out.release(), nullptr, false));
}

std::optional<LazyImage> LazyImage::cropped(int x, int y, int width, int height) const {
  VipsRef out;
  // The library refuses a rectangle that leaves the picture: x 10 with width 10 fails on a picture
  // 15 wide.
  if (vips_extract_area(impl_->image, out.out(), x, y, width, height, nullptr) != 0) return failed<LazyImage>();
  return LazyImage(std::make_shared<const Impl>(out.release(), nullptr, false));
}

std::vector<uint8_t> LazyImage::rgbaPixels() const {
  VipsRef srgb, rgba;
  std::vector<uint8_t> out;
  if (vips_colourspace(impl_->image, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr) == 0) {
    // Both branches end with four bands: an alpha band is kept and cast to 8 bits, and a picture
    // without one gets a constant opaque 255.
    const int ok = vips_image_hasalpha(srgb.image) ? vips_cast_uchar(srgb.image, rgba.out(), nullptr)
                                                   : vips_bandjoin_const1(srgb.image, rgba.out(), 255, nullptr);
    // A failed read may leave something in `out`, so it is emptied; callers see either the whole
    // picture or nothing.
    if (ok == 0 && !vipsPixels(rgba.image, out)) out.clear();
  }
  vips_error_clear();
  return out;
}

std::optional<std::vector<uint8_t>> LazyImage::pngData() const {
  VipsRef ready;
  void* buffer = nullptr;
  size_t length = 0;
  if (!prepareForSaving(impl_->image, ready) ||
      vips_pngsave_buffer(ready.image, &buffer, &length, "compression", 6, nullptr) != 0)
    return failed<std::vector<uint8_t>>();
  return takeBuffer(buffer, length);
}

std::optional<std::vector<uint8_t>> LazyImage::jpegData(double quality) const {
  VipsRef ready, flat;
  void* buffer = nullptr;
  size_t length = 0;
  // 0.85 becomes 85. The encoder's scale starts at 1, so a quality of 0 is raised to 1, and values
  // above 1 stop at 100.
  const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  if (!prepareForSaving(impl_->image, ready)) return failed<std::vector<uint8_t>>();
  VipsImage* input = ready.image;
  // JPEG stores no alpha, so the picture is blended onto white first. The background needs one
  // value per remaining band: one for grey with alpha, three for colour with alpha.
  if (vips_image_hasalpha(input)) {
    double white[3] = {255, 255, 255};
    VipsArrayDouble* background = vips_array_double_new(white, vips_image_get_bands(input) > 2 ? 3 : 1);
    const int ok = vips_flatten(input, flat.out(), "background", background, nullptr);
    // Released before the result is looked at, so the array is freed on failure too.
    vips_area_unref(VIPS_AREA(background));
    if (ok != 0) return failed<std::vector<uint8_t>>();
    input = flat.image;
  }
  if (vips_jpegsave_buffer(input, &buffer, &length, "Q", q, nullptr) != 0) return failed<std::vector<uint8_t>>();
  return takeBuffer(buffer, length);
}
