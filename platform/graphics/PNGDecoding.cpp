#include "platform/graphics/PNGDecoding.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/graphics/PixelBuffer.h"

namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's own default limit on each side; the library's load refuses beyond it too.
constexpr uint32_t kMostPerSide = 1000000;

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void readInput(png_structp png, png_bytep out, size_t count) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > in->size - in->at) png_error(png, "truncated");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}

[[noreturn]] void leave(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here: nothing in this frame has a destructor,
// and `rows` (width x height x channels) was sized before.
bool decodeRows(png_structp png, png_infop info, MemoryInput& input, uint8_t* rows, size_t rowBytes, int height,
                int& channels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &input, readInput);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  channels = png_get_channels(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) != rowBytes / 4 * size_t(channels)) return false;
  const size_t stride = png_get_rowbytes(png, info);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) png_read_row(png, rows + size_t(y) * stride, nullptr);
  png_read_end(png, nullptr);
  return true;
}
}  // namespace

std::optional<PNGHeader> PNGHeaderOfPlainPicture(const uint8_t* data, size_t size) {
  // The signature, then IHDR: length 13, type, 13 bytes, CRC.
  if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || bigEndian32(data + 8) != 13 ||
      std::memcmp(data + 12, "IHDR", 4) != 0)
    return std::nullopt;
  const uint8_t* h = data + 16;
  const uint32_t width = bigEndian32(h), height = bigEndian32(h + 4);
  const int depth = h[8], type = h[9], compression = h[10], filter = h[11], interlace = h[12];
  const bool lowDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  const bool plainDepth =
      type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE
          ? lowDepth
          : (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                depth == 8;
  if (width == 0 || height == 0 || width > kMostPerSide || height > kMostPerSide || !plainDepth || compression != 0 ||
      filter != 0 || interlace > 1)
    return std::nullopt;
  PNGHeader header{int(width), int(height), type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_RGB_ALPHA};
  // The chunks up to the image data: a transparency chunk adds alpha; EXIF is left to the library.
  for (size_t at = 33; at + 8 <= size;) {
    const uint32_t length = bigEndian32(data + at);
    const uint8_t* kind = data + at + 4;
    if (std::memcmp(kind, "IDAT", 4) == 0) return header;
    if (std::memcmp(kind, "eXIf", 4) == 0) return std::nullopt;
    if (std::memcmp(kind, "tRNS", 4) == 0) header.hasAlpha = true;
    if (size - at < 12 || length > size - at - 12) return std::nullopt;
    at += 12 + size_t(length);
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> PNGPixelsOfPlainPicture(const uint8_t* data, size_t size, const PNGHeader& header) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const size_t pixels = size_t(header.width) * size_t(header.height);
  // Room for four channels, the most libpng gives here; read in place, then spread.
  std::vector<uint8_t> out = newPixelBuffer(pixels * 4);
  MemoryInput input{data, size, 0};
  int channels = 0;
  const bool ok = info && decodeRows(png, info, input, out.data(), size_t(header.width) * 4, header.height, channels);
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  if (!ok || channels < 1 || channels > 4) return std::nullopt;
  // From the last pixel back, so each is read before anything is written over it.
  const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
  for (size_t i = pixels; i-- > 0;) {
    const uint8_t* p = &out[i * size_t(channels)];
    const uint8_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2], a = alpha ? p[channels - 1] : 255;
    uint8_t* o = &out[i * 4];
    o[0] = r, o[1] = g, o[2] = b, o[3] = a;
  }
  return out;
}
