#pragma once
// One crop ratio a caller gives the crop grid in place of its built-in ratios: width and
// height terms (the grid uses their absolute values), the text between them in the ratio's
// name, and whether the ratio turns with the grid's landscape form. Read-only.
#include <cstdint>
#include <string>

class HXExtraAspectRatioProtocol {
 public:
  virtual ~HXExtraAspectRatioProtocol() = default;
  virtual int32_t hx_aspectWidth() const = 0;
  virtual int32_t hx_aspectHeight() const = 0;
  virtual std::string hx_aspectDelimiter() const = 0;
  virtual bool autoAspectRatio() const = 0;
};
