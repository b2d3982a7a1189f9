/*
 * Checks the format sniffer against short byte strings, and the identifier mapping in both
 * directions, including the codes and names that match nothing.
 */
#include "editor/photo/common/NSDataCompressDecodedImage.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Copies by the string's length, so zero bytes inside it are kept.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(NSDataCompressDecodedImage, TheSnifferReadsTheFirstByte) {
  // The s suffix matters where a literal holds zero bytes: without it the string would end at the
  // first one, and the ftyp cases would all be empty. One byte is enough for JPEG and GIF, while
  // RIFF and ftyp data are told apart by the four bytes from offset 8. That is why "RIFF" alone,
  // and the 11-byte ftyp case whose brand is one letter short, stay undefined.
  const std::pair<std::string, YRImageFormat> cases[] = {
      {"\xFF", YRImageFormatJPEG},
      {"\x89PNG", YRImageFormatPNG},
      {"G", YRImageFormatGIF},
      {"II*\0"s, YRImageFormatTIFF},
      {"MM", YRImageFormatTIFF},
      {"RIFF\0\0\0\0WEBP"s, YRImageFormatWebP},
      {"RIFF\0\0\0\0WEBQ"s, YRImageFormatUndefined},
      {"RIFF"s, YRImageFormatUndefined},
      {"\0\0\0\0ftypheic"s, YRImageFormatHEIC},
      {"\0\0\0\0ftypheix"s, YRImageFormatHEIC},
      {"\0\0\0\0ftyphevc"s, YRImageFormatHEIC},
      {"\0\0\0\0ftyphevx"s, YRImageFormatHEIC},
      {"\0\0\0\0ftypmif1"s, YRImageFormatHEIF},
      {"\0\0\0\0ftypmsf1"s, YRImageFormatHEIF},
      {"\0\0\0\0ftyphei"s, YRImageFormatUndefined},
      {"\0\0\0\0ftypavif"s, YRImageFormatUndefined},
      {""s, YRImageFormatUndefined},
      {"x", YRImageFormatUndefined},
  };
  for (const auto& [data, format] : cases) EXPECT_EQ(yr_imageFormatForImageData(bytes(data)), format) << data.size();
}

// PNG doubles as the answer for codes without an identifier (undefined and 42), but the way back
// has no such default: an unknown, absent or differently capitalised name gives undefined.
TEST(NSDataCompressDecodedImage, TypeIdentifiersBothWays) {
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatJPEG), "public.jpeg");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatGIF), "com.compuserve.gif");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatTIFF), "public.tiff");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatWebP), "public.webp");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatHEIC), "public.heic");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatHEIF), "public.heif");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatPNG), "public.png");
  EXPECT_EQ(yr_UTTypeFromImageFormat(YRImageFormatUndefined), "public.png");
  EXPECT_EQ(yr_UTTypeFromImageFormat(42), "public.png");
  EXPECT_EQ(yr_imageFormatFromUTType("public.webp"), YRImageFormatWebP);
  EXPECT_EQ(yr_imageFormatFromUTType("public.png"), YRImageFormatPNG);
  EXPECT_EQ(yr_imageFormatFromUTType("Public.webp"), YRImageFormatUndefined);
  EXPECT_EQ(yr_imageFormatFromUTType(std::nullopt), YRImageFormatUndefined);
}

}  // namespace
