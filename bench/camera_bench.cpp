// The camera's photo processing against vipsthumbnail, side by side in one run: a
// 12-megapixel capture (4000 x 3000 JPEG) decoded as the camera picker decodes it, resized to
// resolution 4 (longest side 1280) and written as JPEG, against vipsthumbnail making the same
// 1280 x 960 JPEG. Prints the best of three rounds of each side and their ratio.
#include <cstdio>

#include "bench/SideBySide.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/camera/ZPCameraPhoto.h"
#include "plugins/media/shared/ZPCameraOption.h"

int main() {
  ScratchDir dir("vexo-camera-bench");
  if (dir.path.empty()) return 1;
  std::printf("making the capture...\n");
  const std::string capture = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(capture, 4000, 3000, "jpg")) return 1;
  const ZPCameraOption options;  // resolution 4, originals only: resize and write
  const double ours = bestOf([&] {
    auto photo = UIImage::imageWithContentsOfFile(capture);
    return photo && writeCameraPhoto(photo, options, dir.file("ours.jpg"));
  });
  const double theirs = has("vipsthumbnail") ? bestOf([&] {
    return run("vipsthumbnail " + quoted(capture) + " --size 1280x1280 -o " + quoted(dir.file("theirs.jpg")));
  }) : -1;
  report("12 MP capture at resolution 4", ours, theirs, "vipsthumbnail");
  return ours < 0 ? 1 : 0;
}
