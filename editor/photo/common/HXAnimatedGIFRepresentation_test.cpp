/*
 * Encodes small solid-colour pictures and reads the bytes back with an image library, so frame
 * order, delays and loop count are checked as a decoder sees them. The loop count is taken from
 * the raw bytes instead. The failure cases tell apart a reported error from an empty answer that
 * leaves the error as it was.
 */
#include "editor/photo/common/HXAnimatedGIFRepresentation.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/CGImageDestination.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {

std::shared_ptr<UIImage> solid(int size, std::array<uint8_t, 3> rgb) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < size * size; ++i) pixels.insert(pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
  return UIImage::imageWithCGImage(CGImage::withPixels(size, size, std::move(pixels)));
}

// Neighbouring frames differ in colour, so a lost or swapped frame shows when the colours are read
// back.
std::shared_ptr<UIImage> animation(size_t frames, double duration) {
  const std::array<uint8_t, 3> colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<std::shared_ptr<UIImage>> list;
  for (size_t i = 0; i < frames; ++i) list.push_back(solid(8, colours[i % 4]));
  return UIImage::animatedImageWithImages(list, duration);
}

// What the image library reads from GIF bytes (each page's first pixel, the delays in
// hundredths), and the loop count stored in them.
struct Read {
  std::vector<std::array<int, 3>> colours;
  std::vector<int> delays;
  // Stays -1 when the bytes hold no loop extension, which sets that case apart from a stored 0.
  int loop = -1;
};

Read readWithVips(const std::vector<uint8_t>& gif) {
  Read out;
  const auto frames = VNTestMedia::readGIF(gif);
  out.colours = frames.firstPixels;
  // Turns milliseconds into hundredths of a second: half a second is 500 and becomes 50.
  for (int delay : frames.delays) out.delays.push_back(delay / 10);
  // The loop count as stored: the application extension's sub-block {3, 1, low, high}.
  const std::string text(gif.begin(), gif.end());
  const auto at = text.find("NETSCAPE2.0");
  // The name takes 11 bytes, then come 3 and 1, so the low byte is at offset 13 and the high byte
  // at 14. A count of 3 reads as 3 | (0 << 8).
  if (at != std::string::npos && at + 15 < gif.size()) out.loop = gif[at + 13] | (gif[at + 14] << 8);
  return out;
}

// Allows 8 steps a channel, as colours may shift slightly when a GIF reduces them to a palette.
bool near(std::array<int, 3> seen, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(seen[i] - want[i]) > 8) return false;
  return true;
}

TEST(HXAnimatedGIFRepresentation, FourFramesOfTwoSecondsAreHalfASecondEachAndLoopForever) {
  auto bytes = HXAnimatedGIFRepresentation(animation(4, 2));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 6), "GIF89a");
  auto read = readWithVips(*bytes);
  ASSERT_EQ(read.colours.size(), 4u);
  EXPECT_TRUE(near(read.colours[0], {255, 0, 0}));
  EXPECT_TRUE(near(read.colours[1], {0, 255, 0}));
  EXPECT_TRUE(near(read.colours[2], {0, 0, 255}));
  EXPECT_TRUE(near(read.colours[3], {255, 255, 255}));
  EXPECT_EQ(read.delays, (std::vector<int>{50, 50, 50, 50}));
  EXPECT_EQ(read.loop, 0);
}

TEST(HXAnimatedGIFRepresentation, PerFrameDelaysAndALoopCountComeBack) {
  NSError error;
  // The picture's own duration is 0 here, so the delays read back can come only from the list.
  auto bytes = HXAnimatedGIFRepresentationWithDurations(animation(3, 0), {0.1, 0.2, 0.3}, 3, &error);
  ASSERT_TRUE(bytes);
  auto read = readWithVips(*bytes);
  EXPECT_EQ(read.delays, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(read.loop, 3);
  // A duration given overrides the picture's own.
  auto even = readWithVips(*HXAnimatedGIFRepresentationWithDuration(animation(2, 9), 1, nullptr, 0.5));
  EXPECT_EQ(even.delays, (std::vector<int>{25, 25}));
}

TEST(HXAnimatedGIFRepresentation, MismatchedDelaysAnswerTheError) {
  NSError error;
  EXPECT_FALSE(HXAnimatedGIFRepresentationWithDurations(animation(3, 1), {0.1, 0.2}, 0, &error));
  EXPECT_EQ(error.domain, "com.compuserve.gif.image.error");
  EXPECT_EQ(error.code, -1);
  EXPECT_EQ(error.localizedDescription(), "The number of images is not equal to the number of durations");
  // The same kind of mismatch without an error object must still answer empty and write nothing.
  EXPECT_FALSE(HXAnimatedGIFRepresentationWithDurations(animation(3, 1), {}, 0, nullptr)) << "no error asked";
}

TEST(HXAnimatedGIFRepresentation, AStillPictureAnswersNilAndLeavesTheErrorUnset) {
  // Filled with values the encoder does not use, so that any write to it would show.
  NSError error{"untouched", 7, {}};
  EXPECT_FALSE(HXAnimatedGIFRepresentationWithDuration(solid(4, {1, 2, 3}), 0, &error, 1));
  // One delay against no frames is a mismatch too, but the check for frames comes first and
  // reports nothing.
  EXPECT_FALSE(HXAnimatedGIFRepresentationWithDurations(solid(4, {1, 2, 3}), {1}, 0, &error));
  EXPECT_FALSE(HXAnimatedGIFRepresentation(nullptr));
  EXPECT_EQ(error.domain, "untouched");
}

TEST(HXAnimatedGIFRepresentation, OnePictureEncodesToItsTypeWithTheEncodersDefaults) {
  auto picture = solid(6, {200, 100, 50});
  auto jpeg = HXJPEGRepresentation(picture);
  ASSERT_TRUE(jpeg);
  // 0xFF is the first byte of a JPEG, and 0x89 below that of a PNG.
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ(*jpeg, picture->CGImage()->jpegData(kCGImageDestinationDefaultJPEGQuality));
  auto png = HXImageRepresentationOfType(picture, kUTTypePNG, nullptr);
  ASSERT_TRUE(png);
  EXPECT_EQ((*png)[0], 0x89);
  NSError error;
  // No encoder knows this type, so the call fails before any picture is added.
  EXPECT_FALSE(HXImageRepresentationOfType(picture, "public.nothing", &error));
  EXPECT_EQ(error.localizedDescription(), "Could not finalize image destination");
  EXPECT_FALSE(HXJPEGRepresentation(nullptr));
}

}  // namespace
