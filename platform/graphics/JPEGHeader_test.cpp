/*
 * Builds small JPEGs in memory, some with a hand-made EXIF segment spliced in or the scan cut off,
 * and compares what JPEGHeaderReadAtPath says of them with what libvips says. The bytes go through
 * the fixture's write(), which puts them in a temporary directory, as both readers take a path.
 * The quick reader may decline a file the library reads, but an answer it gives must match the
 * library's size and orientation. CGImageSourceCopyHeaderAtPath is held to the same values,
 * declined files included.
 */
#include "platform/graphics/JPEGHeader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <vips/vips.h>

#include "platform/graphics/CGImageSource.h"

namespace {

// A 24 x 16 JPEG written by the image library: colour, grey or CMYK, progressive or not,
// without any metadata.
std::vector<uint8_t> plainJPEG(int bands, bool progressive) {
  VIPS_INIT("test");
  VipsImage* black = nullptr;
  VipsImage* typed = nullptr;
  EXPECT_EQ(vips_black(&black, 24, 16, "bands", bands, nullptr), 0);
  const auto kind = bands == 1 ? VIPS_INTERPRETATION_B_W : bands == 4 ? VIPS_INTERPRETATION_CMYK : VIPS_INTERPRETATION_sRGB;
  // vips_copy changes only the tag here, so the same black bands are saved as grey, colour or
  // CMYK.
  EXPECT_EQ(vips_copy(black, &typed, "interpretation", kind, nullptr), 0);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_jpegsave_buffer(typed, &buffer, &size, "strip", TRUE, "interlace", progressive, nullptr), 0);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  // The encoder allocates the buffer with GLib, so it goes back through g_free once its bytes are
  // copied out.
  g_free(buffer);
  g_object_unref(typed);
  g_object_unref(black);
  return out;
}

// An APP1 EXIF block whose first directory holds one entry.
std::vector<uint8_t> exifBlock(bool bigEndian, int tag, int type, uint32_t value) {
  auto u16 = [bigEndian](std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(bigEndian ? v >> 8 : v)), out.push_back(uint8_t(bigEndian ? v : v >> 8));
  };
  auto u32 = [&](std::vector<uint8_t>& out, uint32_t v) {
    if (bigEndian) u16(out, v >> 16), u16(out, v & 0xFFFF);
    else u16(out, v & 0xFFFF), u16(out, v >> 16);
  };
  std::vector<uint8_t> tiff = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
  // The directory starts at offset 8, right behind the 8-byte TIFF header, and its entry has a
  // count of 1. Header 8, entry count 2, entry 12 and next-directory offset 4 make 26 bytes.
  u16(tiff, 42), u32(tiff, 8), u16(tiff, 1), u16(tiff, unsigned(tag)), u16(tiff, unsigned(type)), u32(tiff, 1);
  // A short sits at the front of the 4-byte value field in either byte order: a big-endian 8 is 00
  // 08 00 00, where a 32-bit write would give 00 00 00 08.
  if (type == 3) u16(tiff, value), u16(tiff, 0);
  else u32(tiff, value);
  u32(tiff, 0);
  std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), tiff.begin(), tiff.end());
  // The segment length counts its own two bytes but not the marker: 6 bytes of Exif prefix and 26
  // of TIFF make 32, so 34 is written.
  std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t((block.size() + 2) >> 8), uint8_t(block.size() + 2)};
  segment.insert(segment.end(), block.begin(), block.end());
  return segment;
}

// The JPEG with the segment put in right after its start marker.
std::vector<uint8_t> withSegment(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment) {
  // The start marker FF D8 takes the first two bytes. A second call puts its segment ahead of the
  // first one's.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// The JPEG cut just before its first scan.
std::vector<uint8_t> withoutScan(std::vector<uint8_t> jpeg) {
  // Stops at the first FF DA pair, the start-of-scan marker, and leaves the size and table
  // segments before it in place.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      jpeg.resize(i);
      break;
    }
  return jpeg;
}

class JPEGHeaderTest : public ::testing::Test {
 protected:
  std::string write(const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / ("picture" + std::to_string(count_++) + ".jpg")).string();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

 private:
  // The process id keeps test processes that run at the same time out of each other's directory.
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("jpeg-header-" + std::to_string(::getpid()));
  int count_ = 0;
};

TEST_F(JPEGHeaderTest, PlainFilesReadAsTheImageLibraryReadsThem) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool answered;
  };
  const auto colour = plainJPEG(3, false);
  const Case cases[] = {
      {"colour, no metadata", colour, true},
      {"progressive", plainJPEG(3, true), true},
      {"grey", plainJPEG(1, false), true},
      {"CMYK", plainJPEG(4, false), true},
      {"orientation 6, little-endian", withSegment(colour, exifBlock(false, 0x0112, 3, 6)), true},
      {"orientation 8, big-endian", withSegment(colour, exifBlock(true, 0x0112, 3, 8)), true},
      {"orientation 9 reads as 1", withSegment(colour, exifBlock(false, 0x0112, 3, 9)), true},
      {"EXIF without an orientation", withSegment(colour, exifBlock(true, 0x010F, 3, 6)), true},
      {"an orientation of another type", withSegment(colour, exifBlock(false, 0x0112, 4, 6)), false},
      {"two EXIF blocks", withSegment(withSegment(colour, exifBlock(false, 0x0112, 3, 6)), exifBlock(false, 0x0112, 3, 3)),
       false},
      {"no scan", withoutScan(colour), false},
      {"a broken quantisation table", withSegment(colour, {0xFF, 0xDB, 0x00, 0x05, 0x47, 1, 2}), false},
  };
  for (const auto& c : cases) {
    const std::string path = write(c.bytes);
    const auto ours = JPEGHeaderReadAtPath(path);
    EXPECT_EQ(ours.has_value(), c.answered) << c.what;
    VipsImage* theirs = vips_image_new_from_file(path.c_str(), nullptr);
    // A file the library can't open must get no answer from the quick reader either. The error
    // text is cleared so it doesn't carry over to the next case.
    if (!theirs) {
      vips_error_clear();
      EXPECT_FALSE(ours) << c.what << ": the library reads no picture";
      continue;
    }
    int orientation = 0;
    // A missing tag and a tag of 1 are different answers: the plain colour file expects nullopt,
    // not 1.
    const bool tagged = vips_image_get_typeof(theirs, VIPS_META_ORIENTATION) != 0;
    if (tagged) vips_image_get_int(theirs, VIPS_META_ORIENTATION, &orientation);
    if (ours) {
      EXPECT_EQ(ours->width, theirs->Xsize) << c.what;
      EXPECT_EQ(ours->height, theirs->Ysize) << c.what;
      EXPECT_EQ(ours->orientation, tagged ? std::optional<int>(orientation) : std::nullopt) << c.what;
    }
    // The full header must be there even where the quick reader declined, as with two EXIF blocks,
    // which shows that the library took over.
    const auto header = CGImageSourceCopyHeaderAtPath(path);
    ASSERT_TRUE(header) << c.what;
    EXPECT_EQ(header->type, "public.jpeg");
    EXPECT_EQ(header->properties.pixelWidth, theirs->Xsize) << c.what;
    EXPECT_EQ(header->properties.orientation, tagged ? std::optional<int>(orientation) : std::nullopt) << c.what;
    g_object_unref(theirs);
  }
}

// Covers a PNG signature, a start marker with nothing behind it, an empty file and a missing path.
// The last file ends inside its first segment, so the fallback has no header to give either.
TEST_F(JPEGHeaderTest, OtherFilesAreLeftToTheImageLibrary) {
  EXPECT_FALSE(JPEGHeaderReadAtPath(write({0x89, 'P', 'N', 'G', 13, 10, 26, 10})));
  EXPECT_FALSE(JPEGHeaderReadAtPath(write({0xFF, 0xD8})));
  EXPECT_FALSE(JPEGHeaderReadAtPath(write({})));
  EXPECT_FALSE(JPEGHeaderReadAtPath("/no/such/file.jpg"));
  EXPECT_FALSE(CGImageSourceCopyHeaderAtPath(write({0xFF, 0xD8, 0xFF, 0xE0})));
}

}  // namespace
