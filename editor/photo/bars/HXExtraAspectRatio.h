/*
 * Holds the terms of one crop ratio and hands them back through the protocol's getters, unchanged
 * in sign. The shorter factories lead to the longest, which builds the object.
 */
#pragma once
// The plain value answering HXExtraAspectRatioProtocol; a missing delimiter is stored as "x".
// Immutable once made; any thread.
#include <memory>
#include <optional>

#include "editor/photo/bars/HXExtraAspectRatioProtocol.h"

class HXExtraAspectRatio : public HXExtraAspectRatioProtocol {
 public:
  // Delimiter none, autoAspectRatio YES.
  static std::shared_ptr<HXExtraAspectRatio> extraAspectRatioWithWidth(int32_t width, int32_t height);
  // Delimiter none.
  static std::shared_ptr<HXExtraAspectRatio> extraAspectRatioWithWidth(int32_t width, int32_t height,
                                                                       bool autoAspectRatio);
  // Width and height are not checked: zero and negative terms are stored as given.
  static std::shared_ptr<HXExtraAspectRatio> extraAspectRatioWithWidth(int32_t width, int32_t height,
                                                                       std::optional<std::string> aspectDelimiter,
                                                                       bool autoAspectRatio);
  // Public because std::make_shared constructs the object from outside the class.
  HXExtraAspectRatio(int32_t width, int32_t height, std::optional<std::string> aspectDelimiter, bool autoAspectRatio);

  int32_t hx_aspectWidth() const override { return width_; }
  int32_t hx_aspectHeight() const override { return height_; }
  std::string hx_aspectDelimiter() const override { return delimiter_; }
  bool autoAspectRatio() const override { return autoAspectRatio_; }

 private:
  // The constructor sets all four fields, so these initial values never show through.
  bool autoAspectRatio_ = true;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string delimiter_;
};
