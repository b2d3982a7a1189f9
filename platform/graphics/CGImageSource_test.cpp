/*
 * Exercises encoded-picture reading end to end: helpers build JPEG, GIF, PNG and HEIF bytes in
 * memory with libvips or the project's own encoder, and the tests feed them to an image source or
 * write them to a temporary folder for the calls that take a path. Expected values come from the
 * known input, or from a second route to the same result, such as decoding the stored frame and
 * turning it afterwards. Where a picture is decoded on demand, the order of calls within a test
 * matters, because reading the full pixels changes what later reads return.
 */
#include "platform/graphics/CGImageSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/CGImageDestination.h"
#include "platform/graphics/CGImageThumbnail.h"
#include "platform/graphics/UTCoreTypes.h"
#include "platform/testing/TempDir.h"

namespace {

// A JPEG made by the image library itself, with an EXIF orientation.
std::vector<uint8_t> jpegWithOrientation(int width, int height, int orientation) {
  VIPS_INIT("test");
  VipsImage* black = nullptr;
  VipsImage* copy = nullptr;
  // A black picture is enough here because callers look at size, type and orientation, not at
  // colour. The orientation goes on a copy, as libvips images may be shared and metadata should be
  // set only on one the caller owns.
  EXPECT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
  EXPECT_EQ(vips_copy(black, &copy, nullptr), 0);
  vips_image_set_int(copy, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_jpegsave_buffer(copy, &buffer, &size, nullptr), 0);
  // The bytes are copied out first, since libvips allocated the buffer and it has to go back
  // through g_free.
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  g_object_unref(copy);
  g_object_unref(black);
  return out;
}

std::string writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

// Orientation 6 means a quarter turn for display, yet the reported width stays 8: properties and
// createImageAtIndex both describe the stored pixels. With one frame, index 1 is the first past
// the end and gives null or nothing.
TEST(CGImageSource, AJpegHasOneFrameItsSizeAndItsOrientation) {
  auto source = CGImageSourceCreateWithData(jpegWithOrientation(8, 6, 6));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->type(), kUTTypeJPEG);
  ASSERT_EQ(source->count(), 1u);
  auto p = source->propertiesAtIndex(0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->orientation, 6);
  EXPECT_EQ(p->pixelWidth, 8);
  EXPECT_FALSE(p->hasAlpha);
  EXPECT_FALSE(p->gifDelayTime);
  auto image = source->createImageAtIndex(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 8) << "the pixels as stored, not turned";
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
  EXPECT_EQ(source->createImageAtIndex(1), nullptr);
  EXPECT_FALSE(source->propertiesAtIndex(1));
}

TEST(CGImageSource, GifFramesHaveTheirStoredAndReadDelays) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto gif = CGImageDestinationCreateWithData(data, kUTTypeGIF, 3);
  // The first delay lies under the 10 ms threshold and the others above it, so only the first is
  // replaced when read: 0 becomes 0.1, while 0.05 and 0.3 stay. GIF counts hundredths of a second,
  // so 5 and 30 hold those two exactly.
  const double delays[] = {0, 0.05, 0.3};
  for (int i = 0; i < 3; ++i) {
    // Each frame is filled with one byte value, 40, 100 and 160 in turn, so a pixel tells which
    // frame was decoded.
    auto frame = CGImage::withPixels(2, 2, std::vector<uint8_t>(16, uint8_t(60 * i + 40)));
    CGImageDestinationProperties p;
    p.gifDelayTime = delays[i];
    CGImageDestinationAddImage(*gif, frame, p);
  }
  ASSERT_TRUE(CGImageDestinationFinalize(*gif));
  auto source = CGImageSourceCreateWithData(*data);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->type(), kUTTypeGIF);
  ASSERT_EQ(source->count(), 3u);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(0)->gifUnclampedDelayTime, 0);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(0)->gifDelayTime, 0.1) << "no delay reads as a tenth";
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(1)->gifDelayTime, 0.05);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(2)->gifDelayTime, 0.3);
  EXPECT_EQ(source->createAllImages().size(), 3u);
  auto last = source->createImageAtIndex(2);
  ASSERT_NE(last, nullptr);
  // Index 2 must give the frame filled with 160. The tolerance of 8 leaves room for colours
  // shifting when a GIF reduces them to a palette.
  EXPECT_NEAR(last->pixelAt(1, 1)[0], 160, 8);
}

// A JPEG of width x height with every pixel its own colour, so any turn or mirror shows.
std::vector<uint8_t> detailedJPEG(int width, int height, int orientation) {
  VIPS_INIT("test");
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // 37 and 251 share no factor, so the byte values repeat only after 251 bytes. The 162 bytes of a
  // 9 x 6 picture therefore all differ; larger pictures repeat the run.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 % 251);
  // The copying variant is used so that the image does not depend on the lifetime of rgb.
  VipsImage* image = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  image->Type = VIPS_INTERPRETATION_sRGB;
  vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_jpegsave_buffer(image, &buffer, &size, "Q", 95, nullptr), 0);
  g_object_unref(image);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

TEST(CGImageSource, UprightFramesAreTheStoredPixelsTurnedByTheirOrientation) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // The sides differ, so orientations 5 to 8 must swap them to 6 x 9. Neither side is a multiple
    // of the 8-pixel JPEG block, so partly filled blocks at the edges are turned too.
    auto source = CGImageSourceCreateWithData(detailedJPEG(9, 6, orientation));
    ASSERT_NE(source, nullptr);
    auto stored = source->createImageAtIndex(0);
    auto upright = source->createUprightImageAtIndex(0);
    ASSERT_TRUE(stored && upright) << orientation;
    // The reference result: the full stored frame is decoded first and turned in memory. The
    // upright decode has to match it byte for byte, not just look alike.
    const auto turned = stored->upright(orientation);
    EXPECT_EQ(upright->width(), turned->width()) << orientation;
    EXPECT_EQ(upright->pixels(), turned->pixels()) << "orientation " << orientation;
    EXPECT_EQ(upright->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
    auto same = source->createUprightImageAtIndex(0, upright->width(), upright->height());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->pixels(), upright->pixels()) << "its own size is no resampling";
  }
}

TEST(CGImageSource, UprightFramesComeAtExactlyTheSizeAsked) {
  // 64 x 48 stored, shown turned a quarter: 48 x 64 upright.
  auto source = CGImageSourceCreateWithData(detailedJPEG(64, 48, 6));
  ASSERT_NE(source, nullptr);
  // In order: a quarter of the upright size, a size that breaks the aspect ratio, the upright size
  // itself, and twice that size. The result is stretched to fit, and enlarged if need be, rather
  // than fitted inside the box.
  const std::pair<int, int> sizes[] = {{12, 16}, {7, 30}, {48, 64}, {96, 128}};
  for (const auto& [w, h] : sizes) {
    auto image = source->createUprightImageAtIndex(0, w, h);
    ASSERT_NE(image, nullptr) << w << "x" << h;
    EXPECT_EQ(std::make_pair(image->width(), image->height()), std::make_pair(w, h));
  }
  NSError error;
  // Only 0 x 0 together stands for the picture's own size; a single zero is refused like a
  // negative side. The last call has a good size but an index past the end.
  EXPECT_EQ(source->createUprightImageAtIndex(0, 0, 5, &error), nullptr);
  EXPECT_EQ(source->createUprightImageAtIndex(0, -4, -3), nullptr);
  EXPECT_EQ(source->createUprightImageAtIndex(1, 12, 16), nullptr);
}

TEST(CGImageSource, AJpegDecodesWhenItsPixelsAreRead) {
  auto source = CGImageSourceCreateWithData(detailedJPEG(64, 48, 1));
  ASSERT_NE(source, nullptr);
  auto image = source->createImageAtIndex(0);
  source.reset();  // the frame keeps the bytes it decodes
  ASSERT_NE(image, nullptr);
  // These reduced reads must come before pixels() below. A quarter of 64 x 48 is exactly 16 x 12,
  // which still covers the request; one more column forces the half, 32 x 24.
  auto reduced = image->atLeast(16, 12);
  EXPECT_EQ(std::make_pair(reduced->width(), reduced->height()), std::make_pair(16, 12)) << "a quarter of each side";
  EXPECT_EQ(image->atLeast(17, 12)->width(), 32) << "a half: a quarter would be too small";
  EXPECT_EQ(image->atLeast(64, 48)->width(), 64);
  EXPECT_EQ(image->pixels().size(), size_t(64) * 48 * 4);
  // An eighth would be exactly 8 x 6, but the full bitmap is held by now, so it is returned
  // instead of decoding again.
  EXPECT_EQ(image->atLeast(8, 6)->width(), 64) << "decoded pixels serve every size";
}

// A progressive JPEG whose second scan asks for a spectral band that cannot be: its header
// reads, and the decoder gives up only inside the pixels.
std::vector<uint8_t> jpegFailingInItsBody() {
  VIPS_INIT("test");
  VipsImage* noise = nullptr;
  VipsImage* bytes = nullptr;
  // Noise gives the scans after the first real detail to carry, which a flat picture would not.
  EXPECT_EQ(vips_gaussnoise(&noise, 64, 48, nullptr), 0);
  EXPECT_EQ(vips_cast_uchar(noise, &bytes, nullptr), 0);
  void* buffer = nullptr;
  size_t size = 0;
  // "interlace" makes the JPEG progressive, so it has several scans to choose from. "strip" leaves
  // out metadata, whose bytes might otherwise be mistaken for a scan marker.
  EXPECT_EQ(vips_jpegsave_buffer(bytes, &buffer, &size, "interlace", TRUE, "strip", TRUE, nullptr), 0);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  g_object_unref(bytes);
  g_object_unref(noise);
  int scans = 0;
  for (size_t i = 2; i + 4 < out.size(); ++i) {
    // FF DA starts a scan. Inside compressed data an FF byte is followed by a zero or a restart
    // marker, so the pair is not found there by chance. The count goes up only on a match, and the
    // second scan is chosen because reading the header stops at the first.
    if (out[i] != 0xFF || out[i + 1] != 0xDA || ++scans != 2) continue;
    // After the marker come two length bytes, then the component count at i + 4, then two bytes
    // per component. With one component the band therefore starts at i + 7.
    const size_t components = out[i + 4];
    const size_t ss = i + 5 + 2 * components;  // Ss, Se, then Ah and Al
    // A band from 50 to 10 ends before it begins, which a decoder must reject.
    out[ss] = 50, out[ss + 1] = 10;
    break;
  }
  // Confirms that a second scan was found and altered; otherwise the tests would run on a good
  // picture.
  EXPECT_EQ(scans, 2);
  return out;
}

TEST(CGImageSource, PixelsThatFailInTheBodyAreAFailureWhenDecodedUpright) {
  auto source = CGImageSourceCreateWithData(jpegFailingInItsBody());
  ASSERT_NE(source, nullptr) << "the header reads";
  NSError error;
  EXPECT_EQ(source->createUprightImageAtIndex(0, 0, 0, &error), nullptr);
  EXPECT_FALSE(error.domain.empty());
  // A reduced read goes through the same broken scan, so asking for a smaller size fails as well.
  EXPECT_EQ(source->createUprightImageAtIndex(0, 16, 12), nullptr);
  // Read lazily, the frame has no way to fail: its pixels read as transparent black.
  auto lazy = source->createImageAtIndex(0);
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->pixelAt(5, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST(CGImageSource, AFileHeaderIsReadFromTheFileNamedEvenWithBracketsInItsName) {
  TempDir dir;
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    return writeFile(dir.file(name), bytes);
  };
  // The library would open "a.jpg" with load options for "a.jpg[shrink=2]".
  write("a.jpg", jpegWithOrientation(40, 20, 1));
  auto png = CGImageSourceCreateWithData(jpegWithOrientation(30, 10, 1))->createImageAtIndex(0)->pngData();
  const auto named = write("a.jpg[shrink=2]", png);
  auto header = CGImageSourceCopyHeaderAtPath(named);
  ASSERT_TRUE(header);
  // The type follows the bytes, not the ".jpg" in the name.
  EXPECT_EQ(header->type, "public.png");
  EXPECT_EQ(header->properties.pixelWidth, 30);
  // No plain "b.jpg" exists here, so treating the brackets as options would find no file at all.
  auto jpeg = CGImageSourceCopyHeaderAtPath(write("b.jpg[n=2]", jpegWithOrientation(12, 8, 6)));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->properties.pixelWidth, 12);
  EXPECT_EQ(jpeg->properties.orientation, 6);
  EXPECT_FALSE(CGImageSourceCopyHeaderAtPath(dir.path())) << "a folder";
}

TEST(CGImageSource, AThumbnailIsMadeFromTheFileNamedAndOnlyFromARegularFile) {
  TempDir dir;
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    return writeFile(dir.file(name), bytes);
  };
  write("a.jpg", jpegWithOrientation(40, 20, 1));
  const auto png = CGImageSourceCreateWithData(jpegWithOrientation(30, 10, 1))->createImageAtIndex(0)->pngData();
  auto thumb = CGImageCreateThumbnailAtPath(write("a.jpg[shrink=2]", png), 15, 15);
  ASSERT_TRUE(thumb);
  // 30 x 10 fitted into 15 x 15 is halved to 15 x 5. The decoy's 40 x 20 would also come out 15
  // wide, so the height is what tells them apart.
  EXPECT_EQ(thumb->image->width(), 15);
  EXPECT_EQ(thumb->image->height(), 5) << "the 30x10 picture, not a.jpg's 40x20";
  const auto fifo = dir.file("pipe.jpg");
  // Nothing ever writes to this fifo, so a plain blocking open for reading would hang the test
  // rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(CGImageCreateThumbnailAtPath(fifo, 15, 15)) << "answered, not left waiting on the fifo";
  EXPECT_FALSE(CGImageCreateThumbnailAtPath(dir.path(), 15, 15)) << "a folder";
}

// A colour ramp saved by the image library as `format` ("jpeg" with the EXIF orientation,
// "heif", or "png" with alpha), so that turning and flattening it show.
std::vector<uint8_t> rampPicture(const std::string& format, int width, int height, int orientation) {
  VIPS_INIT("test");
  VipsImage *xy = nullptr, *banded = nullptr, *ramp = nullptr;
  // vips_xyz gives two bands holding each pixel's x and y. A constant 128 is joined as the third
  // band and, for PNG only, 200 as alpha, so pixel (5, 3) is 5, 3, 128 and perhaps 200. Sides up
  // to 256 survive the cast to bytes unclipped.
  EXPECT_EQ(vips_xyz(&xy, width, height, nullptr), 0);
  double extra[] = {128, 200};
  EXPECT_EQ(vips_bandjoin_const(xy, &banded, extra, format == "png" ? 2 : 1, nullptr), 0);
  EXPECT_EQ(vips_cast(banded, &ramp, VIPS_FORMAT_UCHAR, nullptr), 0);
  vips_image_set_int(ramp, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t size = 0;
  int failed = format == "png" ? vips_pngsave_buffer(ramp, &buffer, &size, nullptr)
               : format == "heif"
                   ? vips_heifsave_buffer(ramp, &buffer, &size, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr)
                   : vips_jpegsave_buffer(ramp, &buffer, &size, nullptr);
  EXPECT_EQ(failed, 0);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  // Each step returned its own reference, so all three are released, once saving has pulled the
  // pixels through them.
  for (auto* image : {xy, banded, ramp}) g_object_unref(image);
  return out;
}

TEST(CGImageSource, AnUprightJPEGIsTheFileTheUprightPictureEncodesTo) {
  // Each case takes a different path: a quarter turn, a half turn, a format other than JPEG, and
  // alpha that has to be flattened.
  for (const auto& [format, orientation] : {std::pair<std::string, int>{"jpeg", 6}, {"jpeg", 3}, {"heif", 1}, {"png", 1}}) {
    auto source = CGImageSourceCreateWithData(rampPicture(format, 64, 40, orientation));
    ASSERT_NE(source, nullptr) << format;
    const auto direct = source->uprightJPEGDataAtIndex(0, 0.9);
    ASSERT_FALSE(direct.empty()) << format;
    // The streamed file must equal the one encoded from a bitmap byte for byte, so both calls need
    // the same quality.
    EXPECT_EQ(direct, source->createUprightImageAtIndex(0)->jpegData(0.9)) << format << " " << orientation;
  }
  NSError error;
  // The picture is good but has only frame 0, so the empty result and the error come from the
  // index.
  EXPECT_TRUE(CGImageSourceCreateWithData(rampPicture("jpeg", 8, 8, 1))->uprightJPEGDataAtIndex(1, 0.9, &error).empty());
  EXPECT_FALSE(error.domain.empty());
}

TEST(CGImageSource, BytesThatAreNoPictureGiveNoSource) {
  NSError error;
  // Empty input and bytes with no known signature both end in null rather than a source with no
  // frames.
  EXPECT_EQ(CGImageSourceCreateWithData({}, &error), nullptr);
  EXPECT_EQ(CGImageSourceCreateWithData({'n', 'o', 'p', 'e', 0, 1, 2, 3}, &error), nullptr);
  EXPECT_FALSE(error.domain.empty());
}

}  // namespace
