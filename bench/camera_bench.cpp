// The camera's photo processing against vipsthumbnail: a 12-megapixel capture (4000 x 3000
// JPEG) decoded as the camera picker decodes it, resized to resolution 4 (longest side 1280)
// and written as JPEG, against vipsthumbnail making the same 1280 x 960 JPEG.
#include <cstdio>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/camera/ZPCameraPhoto.h"
#include "plugins/media/shared/ZPCameraOption.h"

int main() {
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::printf("making the capture...\n");
  const std::string capture = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(capture, 4000, 3000, "jpg")) return 1;
  const ZPCameraOption options;  // resolution 4, originals only: resize and write
  const auto times = benchInterleaved(
      benchRounds(),
      [&] {
        auto photo = UIImage::imageWithContentsOfFile(capture);
        return photo && writeCameraPhoto(photo, options, dir.file("ours.jpg"));
      },
      benchHasTool("vipsthumbnail") ? std::function<bool()>([&] {
        return benchRunCommand("vipsthumbnail " + benchQuoted(capture) + " --size 1280x1280 -o " +
                               benchQuoted(dir.file("theirs.jpg")));
      })
                                    : std::function<bool()>());
  benchRow("Camera, 12 MP capture at resolution 4", times, "vipsthumbnail");
  return times.ours < 0 ? 1 : 0;
}
