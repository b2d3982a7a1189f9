/*
 * Compares the direct PNG reader with the image library on pictures made in memory. encode()
 * writes a small PNG for a variant of colour type, depth, transparency and interlacing;
 * libraryRead() gives the library's header and pixels for the same bytes, which serve as the
 * expected values. The first test asks the direct functions and then an image source for the same
 * picture. The second covers input the direct reader turns down, either at the header or only once
 * the pixels are read.
 */
#include "platform/graphics/PNGDecoding.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/VipsSupport.h"

namespace {

struct Variant {
  std::string name;
  int type, depth;
  bool transparency = false;  // a tRNS chunk
  bool interlaced = false;
};

// libpng calls this for each piece it writes, so the pieces must be appended in order; the I/O
// pointer is the vector given to png_set_write_fn.
void appendOutput(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// A 13 x 7 picture of the variant whose samples run through every value their depth holds.
std::vector<uint8_t> encode(const Variant& v, const std::vector<uint8_t>& exif = {}) {
  // 13 samples of 1, 2 or 4 bits end part way through a byte, so the unused bits at a row's end
  // are exercised too.
  constexpr int kWidth = 13, kHeight = 7;
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, appendOutput, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, v.depth, v.type, v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int top = (1 << v.depth) - 1;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (v.type == PNG_COLOR_TYPE_PALETTE) {
    // The casts wrap modulo 256, which spreads the entries: red for entry 7 is 259 - 256 = 3.
    for (int i = 0; i <= top; ++i) palette.push_back({png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)});
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    for (int i = 0; i <= top; ++i) alphas.push_back(png_byte(i * 53));
    if (v.transparency) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  } else if (v.transparency) {
    png_color_16 key{};
    // The grey key is a third of the range, and the samples below do reach it: 5 at 4 bits with n
    // = 3, and 85 at 8 bits with n = 12.
    key.gray = png_uint_16(top / 3), key.red = 3, key.green = 4, key.blue = 5;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (!exif.empty()) png_set_eXIf_1(png, info, png_uint_32(exif.size()), const_cast<png_bytep>(exif.data()));
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  // Rounded up to whole bytes: 13 samples of 1 bit take 2.
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(rowBytes));
  int n = 0;
  for (auto& row : rows)
    for (int x = 0; x < kWidth * channels; ++x, ++n) {
      // The n >> 3 term moves the pattern on by one every eight samples: at 1 bit, samples 0 to 7
      // alternate starting from 0 and samples 8 to 15 starting from 1.
      const int sample = (n * 7 + (n >> 3)) & top;
      // PNG stores 16-bit samples high byte first and packs small ones from the high bits down: at
      // 2 bits, x = 1 is shifted by 8 - 2 - 2 = 4. The |= relies on rows that start zeroed.
      if (v.depth == 16)
        row[size_t(2 * x)] = png_byte(sample >> 8), row[size_t(2 * x + 1)] = png_byte(sample);
      else if (v.depth == 8)
        row[size_t(x)] = png_byte(sample);
      else
        row[size_t(x * v.depth / 8)] |= png_byte(sample << (8 - v.depth - (x * v.depth) % 8));
    }
  // png_write_image takes every row at once and goes through the interlacing passes itself, so one
  // call serves both kinds of variant.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The image library's own header and decode of the same bytes, as the sources read them
// without the straight path.
struct LibraryRead {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;
};
LibraryRead libraryRead(const std::vector<uint8_t>& data) {
  initVips();
  LibraryRead out;
  VipsImage* image =
      vips_image_new_from_buffer(data.data(), data.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  // A picture that does not open compares as 0 x 0 without pixels.
  if (!image) return out;
  out.width = image->Xsize, out.height = image->Ysize, out.hasAlpha = vips_image_hasalpha(image);
  // A failed decode is left with no pixels at all, which the cut picture's comparison below counts
  // on.
  if (!vipsRGBAPixels(image, out.rgba, true)) out.rgba.clear();
  g_object_unref(image);
  return out;
}

}  // namespace

TEST(PNGDecoding, PlainPicturesReadAsTheImageLibraryReadsThem) {
  // Between them these reach each expansion in the decoder: palette to colour, tRNS to alpha,
  // small greys to bytes, and the spreading of one to four channels into RGBA.
  const Variant variants[] = {
      {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4 bits with a transparent grey", PNG_COLOR_TYPE_GRAY, 4, true},
      {"grey", PNG_COLOR_TYPE_GRAY, 8},
      {"grey with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, true},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"colour", PNG_COLOR_TYPE_RGB, 8},
      {"colour with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true},
      {"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"colour and alpha, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
      {"palette of 2", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette of 16 with alphas", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"palette of 256 with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    const auto data = encode(v);
    const auto header = PNGHeaderOfPlainPicture(data.data(), data.size());
    ASSERT_TRUE(header);
    const auto expected = libraryRead(data);
    EXPECT_EQ(header->width, expected.width);
    EXPECT_EQ(header->height, expected.height);
    EXPECT_EQ(header->hasAlpha, expected.hasAlpha);
    const auto pixels = PNGPixelsOfPlainPicture(data.data(), data.size(), *header);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(*pixels, expected.rgba);
    // And through a source, as every decode of a picture goes.
    const auto source = CGImageSourceCreateWithData(data);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "public.png");
    const auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(), expected.rgba);
    EXPECT_EQ(image->alphaInfo(), expected.hasAlpha ? CGImageAlphaInfo::Last : CGImageAlphaInfo::NoneSkipLast);
  }
}

TEST(PNGDecoding, LeavesTheRestToTheImageLibrary) {
  const auto grey16 = encode({"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16});
  EXPECT_FALSE(PNGHeaderOfPlainPicture(grey16.data(), grey16.size()));
  // The chunk is written before the image data, where the header scan meets it and gives up on its
  // name alone, without reading the bytes.
  const auto withExif = encode({"colour", PNG_COLOR_TYPE_RGB, 8}, {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0});
  EXPECT_FALSE(PNGHeaderOfPlainPicture(withExif.data(), withExif.size()));
  // 64 bytes are more than the 33 the header needs, so it is the signature that fails and not the
  // length.
  const std::vector<uint8_t> notPNG(64, 'x');
  EXPECT_FALSE(PNGHeaderOfPlainPicture(notPNG.data(), notPNG.size()));

  // A body cut short: the straight read gives nothing, and the source decodes as the library does.
  auto cut = encode({"colour", PNG_COLOR_TYPE_RGB, 8});
  // 12 of the 30 bytes are the closing IEND chunk; the other 18 come off the image data chunk, its
  // 4-byte checksum and 14 compressed bytes. The header scan stops at the name IDAT, so it still
  // answers.
  cut.resize(cut.size() - 30);
  const auto header = PNGHeaderOfPlainPicture(cut.data(), cut.size());
  ASSERT_TRUE(header);
  EXPECT_FALSE(PNGPixelsOfPlainPicture(cut.data(), cut.size(), *header));
  const auto source = CGImageSourceCreateWithData(cut);
  ASSERT_TRUE(source);
  const auto image = source->createImageAtIndex(0);
  const auto expected = libraryRead(cut);
  // Holds whether the library gives pixels or fails, as a missing image and a failed read both
  // count as an empty vector.
  EXPECT_EQ(image ? image->pixels() : std::vector<uint8_t>(), expected.rgba);
}
