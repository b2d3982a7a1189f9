/*
 * Counts the pixels in which two pictures differ and returns their share, where the reference
 * variant first loads its second picture from a file and answers 1 when that yields no frame.
 */
#include "platform/ui/UISnapshotComparison.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"

double UISnapshotDifferingShare(const CGImage& a, const CGImage& b, int tolerance) {
  if (a.width() != b.width() || a.height() != b.height() || a.width() == 0 || a.height() == 0) return 1;
  size_t differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
          // A pixel counts once however many channels differ, so 3 such pixels in 300 give 0.01.
          ++differing;
          break;
        }
    }
  return double(differing) / (double(a.width()) * a.height());
}

double UISnapshotDifferingShareFromReference(const CGImage& image, const std::string& path, int tolerance) {
  // Being set is enough, whatever the value. Writing comes before reading, so an update run
  // compares the image with the file at the path it has just written to.
  if (std::getenv("VEXO_UPDATE_SNAPSHOTS")) {
    auto png = image.pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  const auto data = readFileBytes(path).value_or(std::vector<uint8_t>{});
  auto reference = data.empty() ? std::nullopt : CGImage::decode(data, false);
  if (!reference || reference->frames.empty()) return 1;
  return UISnapshotDifferingShare(image, *reference->frames[0], tolerance);
}
