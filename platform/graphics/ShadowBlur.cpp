/*
 * Blurs a mask in place, each of the three rounds running over the rows and then the columns. A
 * running sum keeps the cost per sample the same for any radius. For sigma 2 the half-width is
 * (sqrt(17) - 1) / 2 = 1.56, rounded to 2, a box of five samples.
 */
#include "platform/graphics/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// One running-sum box pass of half-width r over n samples `step` apart.
void boxPass(uint8_t* line, int n, int step, int r, std::vector<int>& buf) {
  // The line is overwritten as the box moves, so the sums need this copy of the original samples.
  buf.assign(size_t(n), 0);
  for (int i = 0; i < n; ++i) buf[size_t(i)] = line[size_t(i) * step];
  const int width = 2 * r + 1;
  int sum = 0;
  for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? buf[size_t(i)] : 0;
  for (int i = 0; i < n; ++i) {
    // Samples past the ends count as 0 but the divisor stays the full width, so coverage fades at
    // the mask's borders.
    line[size_t(i) * step] = uint8_t((sum + width / 2) / width);
    const int out = i - r, in = i + r + 1;
    if (out >= 0) sum -= buf[size_t(out)];
    if (in < n) sum += buf[size_t(in)];
  }
}
}  // namespace

void blurCoverage(uint8_t* mask, int width, int height, int stride, double sigma) {
  if (!(sigma > 0) || width <= 0 || height <= 0) return;
  // Box widths whose three passes match the Gaussian's variance.
  const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  std::vector<int> buf;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) boxPass(mask + size_t(y) * stride, width, 1, r, buf);
    for (int x = 0; x < width; ++x) boxPass(mask + x, height, stride, r, buf);
  }
}
