#include "editor/photo/bars/VNScaleSizeModel.h"

#include <algorithm>
#include <numeric>

namespace {
// `of` divided by the largest n that divides both, as counting down from the smaller
// argument finds it; Euclid's answer is the same and does not hang on page-given sizes
// near 2^31.
int32_t reduced(int32_t a, int32_t b, int32_t of) {
  if (std::min(a, b) <= 0) return of;
  return of / std::gcd(a, b);
}
}  // namespace

int32_t VNScaleSizeModel::aspectWidth(int32_t w, int32_t h) { return reduced(w, h, w); }

int32_t VNScaleSizeModel::aspectHeight(int32_t a, int32_t b) { return reduced(a, b, b); }
