/*
 * Writes small one-colour pictures through the destination and checks the bytes by an independent
 * route: giflib for GIF, a direct jpegData call for JPEG and CGImage::decode for PNG. The gif
 * helper drives the calls in their required order (create, set properties, add, finalise), and
 * readWithGifLib turns its bytes back into colours, delays and a loop count.
 */
#include "platform/graphics/CGImageDestination.h"

#include <string>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "platform/graphics/UTCoreTypes.h"

namespace {

// Repeats one RGBA value w * h times, so the first pixel of a frame stands for the whole of it.
std::shared_ptr<CGImage> solidCGImage(int w, int h, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  return CGImage::withPixels(w, h, std::move(pixels));
}

// What the GIF library reads back: per frame the first pixel's colour and the delay, and
// the loop count of the application extension (-1 without one).
struct ReadGIF {
  std::vector<std::array<int, 3>> colors;
  // Hundredths of a second, or -1 for a frame without a graphics control block.
  std::vector<int> delays;
  int loopCount = -1;
};

// The read callback giflib calls for input. UserData holds the buffer and the offset reached so
// far; each call copies from there and moves the offset on.
int readBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  // Near the end fewer bytes remain than were asked for; the smaller count returned tells giflib
  // that the input ran out.
  int n = std::min<int>(length, int(in->first->size() - in->second));
  std::copy_n(in->first->data() + in->second, n, out);
  in->second += size_t(n);
  return n;
}

ReadGIF readWithGifLib(const std::vector<uint8_t>& data) {
  // giflib keeps a pointer to this pair, so it has to outlive the reading.
  std::pair<const std::vector<uint8_t>*, size_t> cursor{&data, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&cursor, readBytes, &error);
  ReadGIF out;
  if (!gif || DGifSlurp(gif) != GIF_OK) return out;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // A frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    // The raster holds palette indices, not colours, so the first one is looked up in the table.
    const GifColorType c = map->Colors[image.RasterBits[0]];
    out.colors.push_back({c.Red, c.Green, c.Blue});
    GraphicsControlBlock control;
    out.delays.push_back(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
    // giflib keeps the data sub-block as an entry of its own after the application block, so the
    // loop stops one short to let e + 1 stay in range.
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
        // Byte 0 is the sub-block's id; the count follows with its low byte first, so 3 is stored
        // as 3, 0 and read as 3 | (0 << 8).
        out.loopCount = sub.Bytes[1] | (sub.Bytes[2] << 8);
      }
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

// Needs one delay per frame. The declared count equals the number of frames, so none is dropped,
// and an empty loopCount leaves the property unset.
std::vector<uint8_t> gif(const std::vector<std::shared_ptr<CGImage>>& frames, const std::vector<double>& delays,
                         std::optional<int64_t> loopCount) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto destination = CGImageDestinationCreateWithData(data, kUTTypeGIF, frames.size());
  CGImageDestinationProperties file;
  file.gifLoopCount = loopCount;
  CGImageDestinationSetProperties(*destination, file);
  for (size_t i = 0; i < frames.size(); ++i) {
    CGImageDestinationProperties p;
    p.gifDelayTime = delays[i];
    CGImageDestinationAddImage(*destination, frames[i], p);
  }
  EXPECT_TRUE(CGImageDestinationFinalize(*destination));
  return *data;
}

TEST(CGImageDestination, GifFramesKeepTheirOrderColoursDelaysAndLoopCount) {
  auto bytes = gif({solidCGImage(8, 8, {255, 0, 0, 255}), solidCGImage(8, 8, {0, 255, 0, 255}), solidCGImage(8, 8, {0, 0, 255, 255})},
                   {0.1, 0.204, 0.306}, 3);
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  auto read = readWithGifLib(bytes);
  ASSERT_EQ(read.colors.size(), 3u);
  // The quantizer keeps five bits a channel.
  EXPECT_GE(read.colors[0][0], 240);
  // Five bits a channel means steps of 8, so this leaves green and blue about one step each above
  // zero.
  EXPECT_LE(read.colors[0][1] + read.colors[0][2], 16);
  EXPECT_GE(read.colors[1][1], 240);
  EXPECT_GE(read.colors[2][2], 240);
  // 0.204 s is 20.4 hundredths and goes down to 20, while 0.306 s is 30.6 and goes up to 31.
  EXPECT_EQ(read.delays, (std::vector<int>{10, 20, 31})) << "hundredths, rounded to the nearest";
  EXPECT_EQ(read.loopCount, 3);
}

TEST(CGImageDestination, WithoutALoopCountTheGifHasNoLoopExtension) {
  // Unset differs from 0 here: 0 would ask for endless repeats.
  auto read = readWithGifLib(gif({solidCGImage(2, 2, {9, 9, 9, 255})}, {0}, std::nullopt));
  EXPECT_EQ(read.colors.size(), 1u);
  EXPECT_EQ(read.loopCount, -1);
}

TEST(CGImageDestination, AJpegWithoutAQualityTakesTheDefault) {
  auto picture = solidCGImage(16, 16, {200, 100, 50, 255});
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto destination = CGImageDestinationCreateWithData(data, kUTTypeJPEG, 1);
  CGImageDestinationAddImage(*destination, picture, std::nullopt);
  ASSERT_TRUE(CGImageDestinationFinalize(*destination));
  // Equal bytes show that the default reached the encoder, since both sides encode the same
  // pixels.
  EXPECT_EQ(*data, picture->jpegData(kCGImageDestinationDefaultJPEGQuality));
}

TEST(CGImageDestination, OtherTypesNoImagesAndASecondFinalizeFail) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  // Refused for writing, although CGImage::decode reads WebP.
  EXPECT_EQ(CGImageDestinationCreateWithData(data, "public.webp", 1), nullptr);
  EXPECT_EQ(CGImageDestinationCreateWithData(data, kUTTypePNG, 0), nullptr);
  EXPECT_EQ(CGImageDestinationCreateWithData(nullptr, kUTTypePNG, 1), nullptr);
  auto png = CGImageDestinationCreateWithData(data, kUTTypePNG, 1);
  // Nothing was added, so this fails before anything is encoded and the buffer stays empty.
  EXPECT_FALSE(CGImageDestinationFinalize(*png));
  png = CGImageDestinationCreateWithData(data, kUTTypePNG, 1);
  CGImageDestinationAddImage(*png, solidCGImage(3, 3, {1, 2, 3, 255}), std::nullopt);
  CGImageDestinationAddImage(*png, solidCGImage(5, 5, {1, 2, 3, 255}), std::nullopt);  // past the count: dropped
  EXPECT_TRUE(CGImageDestinationFinalize(*png));
  // The second call returns before touching the buffer, so the decode below still reads the first
  // result.
  EXPECT_FALSE(CGImageDestinationFinalize(*png));
  auto back = CGImage::decode(*data, false);
  ASSERT_TRUE(back);
  // Width 3 rather than 5 shows that the first picture was kept.
  EXPECT_EQ(back->frames[0]->width(), 3);
}

}  // namespace
