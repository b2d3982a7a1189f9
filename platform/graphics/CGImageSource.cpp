#include "platform/graphics/CGImageSource.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/ResourceLimits.h"
#include "platform/graphics/JPEGHeader.h"
#include "platform/graphics/PNGDecoding.h"
#include "platform/graphics/VipsSupport.h"

namespace {
void setError(NSError* error, const std::string& text) {
  if (error) *error = NSError::make("CGImageSource", -1, text);
}

bool paged(const std::string& loader) {
  return loader.find("gif") != std::string::npos || loader.find("webp") != std::string::npos ||
         loader.find("tiff") != std::string::npos || loader.find("heif") != std::string::npos;
}

std::string typeOfLoader(const std::string& loader) {
  static const std::pair<const char*, const char*> types[] = {
      {"jpeg", "public.jpeg"}, {"png", "public.png"},   {"gif", "com.compuserve.gif"},
      {"tiff", "public.tiff"}, {"webp", "public.webp"}, {"heif", "public.heic"}};
  for (const auto& [key, type] : types)
    if (loader.find(key) != std::string::npos) return type;
  return "public.image";
}

CGImageAlphaInfo alphaInfoOf(const CGImageProperties& p) {
  return p.hasAlpha ? CGImageAlphaInfo::Last : CGImageAlphaInfo::NoneSkipLast;
}

// Known from the header alone: a small file may claim any size, so this comes before decoding.
bool tooLarge(const CGImageProperties& p, size_t frames) {
  return int64_t(p.pixelWidth) * p.pixelHeight * int64_t(frames) > ResourceLimits::current().picturePixels;
}

// `access` VIPS_ACCESS_SEQUENTIAL streams a still picture's rows straight into what reads
// them; random access first decodes it whole into a buffer of the library's.
VipsImage* load(const std::vector<uint8_t>& data, const std::string& loader, int page, int n,
                VipsAccess access = VIPS_ACCESS_RANDOM) {
  initVips();  // a plain PNG's source was made without the library
  if (!paged(loader)) return vips_image_new_from_buffer(data.data(), data.size(), "", "access", access, nullptr);
  return vips_image_new_from_buffer(data.data(), data.size(), "", "page", page, "n", n, nullptr);
}

// The frame's pixels as a bitmap of its alpha info; null (with the error) when they do not
// decode. `decodeOnly`: `image` comes straight from the loader.
std::shared_ptr<CGImage> bitmapOf(VipsImage* image, const CGImageProperties& frame, NSError* error,
                                  bool decodeOnly = false) {
  std::vector<uint8_t> pixels;
  if (!image || !vipsRGBAPixels(image, pixels, decodeOnly)) {
    setError(error, vipsErrorText("cannot decode image"));
    return nullptr;
  }
  return CGImage::withPixels(image->Xsize, image->Ysize, std::move(pixels), alphaInfoOf(frame));
}

// The loader the library names for a PNG in memory, in lower case as the sources keep it.
constexpr const char* kPNGLoader = "vipsforeignloadpngbuffer";

// A JPEG's pixels at 1 / `reduction` of each side (the decoder's own scaling), as RGBA.
std::optional<CGImage::Reduced> jpegPixels(const std::vector<uint8_t>& data, int reduction) {
  VipsRef loaded;
  CGImage::Reduced out;
  loaded.image = vips_image_new_from_buffer(data.data(), data.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, "shrink",
                                            reduction, nullptr);
  if (!loaded.image || !vipsRGBAPixels(loaded.image, out.rgba, true)) {
    vips_error_clear();
    return std::nullopt;
  }
  out.width = loaded.image->Xsize, out.height = loaded.image->Ysize;
  return out;
}
}  // namespace

CGImageSource::CGImageSource(std::vector<uint8_t> data, std::string loader, std::string type, size_t count,
                             std::vector<CGImageProperties> frames)
    : data_(std::make_shared<const std::vector<uint8_t>>(std::move(data))),
      loader_(std::move(loader)),
      type_(std::move(type)),
      count_(count),
      frames_(std::move(frames)) {}

std::shared_ptr<CGImageSource> CGImageSourceCreateWithData(const std::vector<uint8_t>& data, NSError* error) {
  if (data.empty()) {
    setError(error, "no image data");
    return nullptr;
  }
  if (const auto png = PNGHeaderOfPlainPicture(data.data(), data.size())) {
    // What the library's header would say of it: one frame, no orientation, no delay.
    CGImageProperties frame;
    frame.pixelWidth = png->width;
    frame.pixelHeight = png->height;
    frame.hasAlpha = png->hasAlpha;
    frame.delayTime = 0.1;
    return std::make_shared<CGImageSource>(data, kPNGLoader, typeOfLoader(kPNGLoader), 1,
                                           std::vector<CGImageProperties>{frame});
  }
  initVips();
  const char* found = vips_foreign_find_load_buffer(data.data(), data.size());
  if (!found) {
    setError(error, vipsErrorText("not an image"));
    return nullptr;
  }
  std::string loader = found;  // "VipsForeignLoadJpegBuffer": matched in lower case
  std::transform(loader.begin(), loader.end(), loader.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  VipsRef header;
  header.image = load(data, loader, 0, -1);  // the header only: pixels are read lazily
  if (!header.image) {
    setError(error, vipsErrorText("cannot read image"));
    return nullptr;
  }
  VipsImage* h = header.image;
  int pageHeight = vips_image_get_page_height(h);
  if (pageHeight <= 0 || h->Ysize % pageHeight != 0) pageHeight = h->Ysize;
  const int pages = h->Ysize / pageHeight;
  CGImageProperties base;
  base.pixelWidth = h->Xsize;
  base.pixelHeight = pageHeight;
  base.hasAlpha = vips_image_hasalpha(h);
  int orientation = 0;
  if (vips_image_get_typeof(h, VIPS_META_ORIENTATION) && vips_image_get_int(h, VIPS_META_ORIENTATION, &orientation) == 0 &&
      orientation >= 1 && orientation <= 8)
    base.orientation = orientation;
  int* delays = nullptr;
  int delayCount = 0;
  if (vips_image_get_typeof(h, "delay")) vips_image_get_array_int(h, "delay", &delays, &delayCount);
  const bool gif = loader.find("gif") != std::string::npos;
  std::vector<CGImageProperties> frames(size_t(pages), base);
  for (int i = 0; i < pages; ++i) {
    const double stored = i < delayCount ? delays[i] / 1000.0 : 0;
    auto& f = frames[size_t(i)];
    f.delayTime = stored <= 0.010 ? 0.1 : stored;
    if (gif) f.gifUnclampedDelayTime = stored, f.gifDelayTime = f.delayTime;
  }
  return std::make_shared<CGImageSource>(data, loader, typeOfLoader(loader), size_t(pages), std::move(frames));
}

std::optional<CGImageProperties> CGImageSource::propertiesAtIndex(size_t index) const {
  if (index >= count_) return std::nullopt;
  return frames_[index];
}

std::shared_ptr<CGImage> CGImageSource::createImageAtIndex(size_t index, NSError* error) const {
  if (index >= count_) {
    setError(error, "no image at that index");
    return nullptr;
  }
  if (tooLarge(frames_[index], 1)) {
    setError(error, "image too large");
    return nullptr;
  }
  const auto& frame = frames_[index];
  if (loader_.find("jpeg") != std::string::npos) {
    // JPEG bodies decode whatever they hold (a damaged one greys its rest), so the pixels can
    // wait until they are read; a drawing at half the size or less may read a reduced decode.
    return CGImage::withReader(frame.pixelWidth, frame.pixelHeight, alphaInfoOf(frame),
                               [data = data_](int reduction) { return jpegPixels(*data, reduction); });
  }
  if (loader_ == kPNGLoader)
    if (const auto png = PNGHeaderOfPlainPicture(data_->data(), data_->size()))
      if (auto pixels = PNGPixelsOfPlainPicture(data_->data(), data_->size(), *png))
        return CGImage::withPixels(png->width, png->height, std::move(*pixels), alphaInfoOf(frame));
  // Anything else, and a PNG body libpng does not read cleanly: the library decides.
  VipsRef loaded;
  loaded.image = load(*data_, loader_, int(index), 1, VIPS_ACCESS_SEQUENTIAL);
  return bitmapOf(loaded.image, frame, error, true);
}

std::shared_ptr<const CGImage> CGImageSource::createUprightImageAtIndex(size_t index, int width, int height,
                                                                       NSError* error) const {
  if (index >= count_) {
    setError(error, "no image at that index");
    return nullptr;
  }
  const auto& frame = frames_[index];
  const int orientation = frame.orientation.value_or(1);
  const bool turned = orientation >= 5;
  const int uprightWidth = turned ? frame.pixelHeight : frame.pixelWidth;
  const int uprightHeight = turned ? frame.pixelWidth : frame.pixelHeight;
  if (tooLarge(frame, 1)) {
    setError(error, "image too large");
    return nullptr;
  }
  if ((width == 0 && height == 0) || (width == uprightWidth && height == uprightHeight)) {
    // Decoded as stored, then turned in our own bitmaps: the library would first decode the
    // whole picture into a buffer of its own to turn it. Decoded now, not when first read, so
    // a body that does not decode is answered as a failure.
    std::shared_ptr<CGImage> stored;
    if (loader_.find("jpeg") != std::string::npos) {
      auto full = jpegPixels(*data_, 1);
      if (full) stored = CGImage::withPixels(full->width, full->height, std::move(full->rgba), alphaInfoOf(frame));
      if (!stored) setError(error, "cannot decode image");
    } else {
      stored = createImageAtIndex(index, error);
    }
    if (!stored || orientation == 1) return stored;
    return stored->upright(orientation);
  }
  VipsRef upright, exact;
  if (width <= 0 || height <= 0 || int64_t(width) * height > ResourceLimits::current().picturePixels) {
    setError(error, "no such size");
    return nullptr;
  }
  // Decoded at the smaller size where the format can (shrink-on-load), turned, then resampled.
  const std::string page = paged(loader_) ? "page=" + std::to_string(index) : std::string();
  initVips();
  std::unique_lock programs = vipsProgramsLock();
  const bool built = vips_thumbnail_buffer(const_cast<uint8_t*>(data_->data()), data_->size(), upright.out(), width,
                                           "height", height, "size", VIPS_SIZE_FORCE, "option_string", page.c_str(),
                                           nullptr) == 0;
  // The resampling may round a pixel off; the asked size wins.
  const bool exactSize = built && upright.image->Xsize == width && upright.image->Ysize == height;
  const bool padded = built && !exactSize &&
                      vips_gravity(upright.image, exact.out(), VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height,
                                   "extend", VIPS_EXTEND_COPY, nullptr) == 0;
  programs.unlock();  // the pixels are read without it
  return bitmapOf(exactSize ? upright.image : padded ? exact.image : nullptr, frame, error);
}

std::vector<uint8_t> CGImageSource::uprightJPEGDataAtIndex(size_t index, double quality, NSError* error) const {
  if (index >= count_) {
    setError(error, "no image at that index");
    return {};
  }
  if (tooLarge(frames_[index], 1)) {
    setError(error, "image too large");
    return {};
  }
  // The same steps as the bitmap and its encoding, so the file is the same, but lazily: the
  // library turns and encodes the rows as they decode.
  VipsRef loaded, srgb, upright;
  loaded.image = load(*data_, loader_, int(index), 1);
  std::vector<uint8_t> out;
  if (loaded.image && vipsToSRGB(loaded.image, srgb) && vips_autorot(srgb.image, upright.out(), nullptr) == 0)
    out = vipsJPEGData(upright.image, quality);
  if (out.empty()) setError(error, vipsErrorText("cannot decode image"));
  return out;
}

std::vector<std::shared_ptr<CGImage>> CGImageSource::createAllImages(NSError* error) const {
  if (count_ <= 1) {
    auto only = createImageAtIndex(0, error);
    return only ? std::vector<std::shared_ptr<CGImage>>{only} : std::vector<std::shared_ptr<CGImage>>{};
  }
  if (tooLarge(frames_[0], count_)) {
    setError(error, "image too large");
    return {};
  }
  VipsRef loaded, rgba;
  loaded.image = load(*data_, loader_, 0, -1);
  std::vector<uint8_t> all;
  if (!loaded.image || !vipsToRGBA(loaded.image, rgba) || !vipsPixels(rgba.image, all) ||
      rgba.image->Ysize != int(count_) * frames_[0].pixelHeight) {
    setError(error, vipsErrorText("cannot decode image"));
    return {};
  }
  std::vector<std::shared_ptr<CGImage>> out;
  const int width = rgba.image->Xsize, height = frames_[0].pixelHeight;
  const size_t frameBytes = size_t(width) * height * 4;
  for (size_t i = 0; i < count_; ++i) {
    auto begin = all.begin() + std::ptrdiff_t(i * frameBytes);
    out.push_back(CGImage::withPixels(width, height, std::vector<uint8_t>(begin, begin + std::ptrdiff_t(frameBytes)),
                                      alphaInfoOf(frames_[i])));
  }
  return out;
}

std::optional<CGImageFileHeader> CGImageSourceCopyHeaderAtPath(const std::string& path) {
  // Plain JPEGs are read by hand; the library parses far more of each file.
  if (auto jpeg = JPEGHeaderReadAtPath(path)) {
    CGImageFileHeader out;
    out.type = typeOfLoader("jpegload");
    out.properties.pixelWidth = jpeg->width;
    out.properties.pixelHeight = jpeg->height;
    out.properties.orientation = jpeg->orientation;
    return out;
  }
  VipsSourceRef file;
  if (!vipsSourceOfFile(path, file)) return std::nullopt;
  VipsRef header;
  header.image = vips_image_new_from_source(file.source, "", nullptr);  // lazy: the header only
  const char* loader = nullptr;
  // The loader that read it names the type, so the file is sniffed only once.
  if (!header.image || vips_image_get_string(header.image, VIPS_META_LOADER, &loader) != 0 || !loader) {
    vips_error_clear();
    return std::nullopt;
  }
  VipsImage* h = header.image;
  CGImageFileHeader out;
  out.type = typeOfLoader(loader);
  int pages = 1;
  if (vips_image_get_typeof(h, VIPS_META_N_PAGES) && vips_image_get_int(h, VIPS_META_N_PAGES, &pages) == 0 && pages > 0)
    out.count = size_t(pages);
  out.properties.pixelWidth = h->Xsize;
  out.properties.pixelHeight = h->Ysize;
  out.properties.hasAlpha = vips_image_hasalpha(h);
  int orientation = 0;
  if (vips_image_get_typeof(h, VIPS_META_ORIENTATION) && vips_image_get_int(h, VIPS_META_ORIENTATION, &orientation) == 0 &&
      orientation >= 1 && orientation <= 8)
    out.properties.orientation = orientation;
  return out;
}
