// The splash brushes' pattern preparation against libvips' command-line tools, side by side
// in one run: a 12-megapixel JPEG read and made into the blur pattern of a 375 x 250
// canvas (radius 5; against `vipsthumbnail` to that size followed by `vips gaussblur`), and
// into the mosaic pattern (blocks of 15; against the same thumbnail followed by
// `vips shrink` and `vips zoom`), all on the same file.
#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "platform/graphics/CIFilter.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {
const CGSize kCanvas{375, 250};

bool pattern(const std::string& file, const std::string& filterName, const char* key, double value) {
  auto picture = UIImage::imageWithContentsOfFile(file);
  if (!picture) return false;
  auto color = HXBB_patternGaussianColorWithSize(*picture, kCanvas, [&](const std::shared_ptr<CIImage>& input) {
    auto filter = CIFilter::filterWithName(filterName);
    filter->setDefaults();
    filter->setValue(input, kCIInputImageKey);
    filter->setValue(value, key);
    return filter;
  });
  return color && color->patternImage;
}
}  // namespace

int main() {
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::fprintf(stderr, "brushes bench: making the picture\n");
  const std::string jpeg = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg", 1)) {
    std::fprintf(stderr, "cannot make the picture\n");
    return 1;
  }
  HXPaintBrush brush;  // the first brush makes the shared filter context
  const int rounds = benchRounds();
  const bool haveVips = benchHasTool("vips") && benchHasTool("vipsthumbnail");
  const std::string thumb = benchQuoted(dir.file("thumb.v"));
  const std::string thumbnail = "vipsthumbnail " + benchQuoted(jpeg) + " --size 375x250! -o " + thumb;

  const auto blur = benchInterleaved(
      rounds, [&] { return pattern(jpeg, "CIGaussianBlur", kCIInputRadiusKey, 5); },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand(thumbnail) &&
               benchRunCommand("vips gaussblur " + thumb + " " + benchQuoted(dir.file("blurred.v")) + " 5");
      })
               : nullptr);
  benchRow("Brushes, 12 MP to a 375x250 blur pattern", blur, "vipsthumbnail + vips gaussblur");

  const auto mosaic = benchInterleaved(
      rounds, [&] { return pattern(jpeg, "CIPixellate", kCIInputScaleKey, 15); },
      haveVips ? std::function<bool()>([&] {
        const std::string small = benchQuoted(dir.file("small.v"));
        return benchRunCommand(thumbnail) && benchRunCommand("vips shrink " + thumb + " " + small + " 15 15") &&
               benchRunCommand("vips zoom " + small + " " + benchQuoted(dir.file("blocks.v")) + " 15 15");
      })
               : nullptr);
  benchRow("Brushes, 12 MP to a 375x250 mosaic pattern", mosaic, "vipsthumbnail + vips shrink + vips zoom");
  return 0;
}
