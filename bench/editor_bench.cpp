// The photo editor's picture helpers against libvips' command-line tools, side by side in
// one run: a 12-megapixel JPEG with EXIF orientation 6 decoded upright (against
// `vips autorot` on the same file, written to libvips' own raw format), and 30 frames of
// 640 x 480 encoded as GIF (against `vips gifsave` on the same frames), and the 12-megapixel
// picture read and put through effect 11, the colour inversion (against `vips invert`).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "editor/photo/common/HXAnimatedGIFRepresentation.h"
#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "editor/photo/filters/HXFilterEffectType.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/FileUtil.h"
#include "platform/ui/UIImage.h"

namespace {
constexpr int kFrames = 30, kWidth = 640, kHeight = 480;

// Moving bands of colour, so every frame has its own palette.
std::vector<uint8_t> frameStrip() {
  std::vector<uint8_t> all(size_t(kWidth) * kHeight * kFrames * 4);
  for (int f = 0; f < kFrames; ++f)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &all[((size_t(f) * kHeight + y) * kWidth + x) * 4];
        p[0] = uint8_t(x + f * 8), p[1] = uint8_t(y * 2 - f * 4), p[2] = uint8_t((x ^ y) + f), p[3] = 255;
      }
  return all;
}

std::shared_ptr<UIImage> animation(const std::vector<uint8_t>& strip) {
  std::vector<std::shared_ptr<UIImage>> frames;
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  for (int f = 0; f < kFrames; ++f) {
    std::vector<uint8_t> pixels(strip.begin() + std::ptrdiff_t(f * bytes), strip.begin() + std::ptrdiff_t((f + 1) * bytes));
    frames.push_back(UIImage::imageWithCGImage(CGImage::withPixels(kWidth, kHeight, std::move(pixels))));
  }
  return UIImage::animatedImageWithImages(frames, 3);
}

}  // namespace

int main() {
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::fprintf(stderr, "editor bench: making fixtures\n");
  const std::string jpeg = dir.file("12mp.jpg"), frames = dir.file("frames.v");
  const auto strip = frameStrip();
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg", 6) ||
      !VNTestMedia::writeFramesForTools(frames, strip, kWidth, kHeight, kFrames, 100)) {
    std::fprintf(stderr, "cannot make the fixtures\n");
    return 1;
  }
  const auto bytes = readFileBytes(jpeg);
  if (!bytes) return 1;

  const int rounds = benchRounds();
  const bool haveVips = benchHasTool("vips");
  const auto decode = benchInterleaved(
      rounds, [&] { return dataDecodedImageWithSize(*bytes, CGSizeZero, 1) != nullptr; },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand("vips autorot " + benchQuoted(jpeg) + " " + benchQuoted(dir.file("upright.v")));
      })
               : nullptr);
  benchRow("Photo editor, 12 MP JPEG, EXIF 6, upright", decode, "vips autorot");

  const auto picture = animation(strip);
  const auto gif = benchInterleaved(
      rounds, [&] { return HXAnimatedGIFRepresentation(picture).has_value(); },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand("vips gifsave " + benchQuoted(frames) + " " + benchQuoted(dir.file("theirs.gif")));
      })
               : nullptr);
  benchRow("Photo editor, 30 frames 640x480 to GIF", gif, "vips gifsave");

  const auto invert = benchInterleaved(
      rounds, [&] { return HXFilterImageForEffectType(UIImage::imageWithContentsOfFile(jpeg), 11) != nullptr; },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand("vips invert " + benchQuoted(jpeg) + " " + benchQuoted(dir.file("inverted.v")));
      })
               : nullptr);
  benchRow("Photo editor, 12 MP through effect 11 (invert)", invert, "vips invert");
  return 0;
}
