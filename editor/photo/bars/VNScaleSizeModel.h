#pragma once
// The one fixed crop ratio of the fixed-size crop: the crop size reduced to lowest terms by
// a count-down divisor search. A plain model; main thread, like the crop tool that makes it.
#include <cstdint>
#include <string>

#include "editor/photo/bars/HXExtraAspectRatioProtocol.h"

class VNScaleSizeModel : public HXExtraAspectRatioProtocol {
 public:
  // w over the greatest divisor of w and h (w itself when the smaller of the two is 0 or less).
  static int32_t aspectWidth(int32_t w, int32_t h);
  // b over the greatest divisor of a and b (b itself when the smaller is 0 or less): the
  // reduced height when called with the crop width first.
  static int32_t aspectHeight(int32_t a, int32_t b);

  bool vn_autoAspectRatio() const { return autoAspectRatio_; }
  void setVn_autoAspectRatio(bool v) { autoAspectRatio_ = v; }
  int32_t vn_aspectWidth() const { return width_; }
  void setVn_aspectWidth(int32_t v) { width_ = v; }
  int32_t vn_aspectHeight() const { return height_; }
  void setVn_aspectHeight(int32_t v) { height_ = v; }
  std::string vn_aspectDelimiter() const { return delimiter_; }
  void setVn_aspectDelimiter(std::string v) { delimiter_ = std::move(v); }

  int32_t hx_aspectWidth() const override { return width_; }
  int32_t hx_aspectHeight() const override { return height_; }
  std::string hx_aspectDelimiter() const override { return delimiter_; }
  bool autoAspectRatio() const override { return autoAspectRatio_; }

 private:
  bool autoAspectRatio_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string delimiter_;
};
