/*
 * Turns the option into a span of rows and one of columns, then scans them and stops at the first
 * pixel that is not white enough.
 */
#include "platform/graphics/CGImagePureWhite.h"

#include "platform/graphics/CGImage.h"

namespace {
struct Span {
  int begin, end;
};

// The middle, first or last third of `length`, never empty while length is not.
Span third(int length, int which) {
  // Below three the division would give an empty span, so the whole length is used. A length of 10
  // gives size 3: first 0 to 3, middle 3 to 6, last 7 to 10, ends excluded.
  const int size = length >= 3 ? length / 3 : length;
  if (which == 0) return {0, size};
  if (which == 2) return {length - size, length};
  const int begin = (length - size) / 2;
  return {begin, begin + size};
}

bool whiteOverWhite(const uint8_t* p) {
  const int a = p[3];
  // Black at alpha 4 comes to 0 + 251 and passes the threshold of 250; at alpha 8 it comes to 247
  // and fails.
  for (int c = 0; c < 3; ++c)
    if (p[c] * a / 255 + (255 - a) < CGImageWhiteThreshold) return false;
  return true;
}
}  // namespace

bool checkImageIsPureWhite(const CGImage& image, int64_t option) {
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return true;
  Span rows{0, h}, columns{0, w};
  switch (option) {
    case CGImageWhiteRegionTop: rows = third(h, 0); break;
    case CGImageWhiteRegionBottom: rows = third(h, 2); break;
    case CGImageWhiteRegionCenter:
      rows = third(h, 1);
      columns = third(w, 1);
      break;
    default: break;
  }
  const uint8_t* pixels = image.pixels().data();
  for (int y = rows.begin; y < rows.end; ++y)
    for (int x = columns.begin; x < columns.end; ++x)
      if (!whiteOverWhite(pixels + (static_cast<size_t>(y) * w + x) * 4)) return false;
  return true;
}
