/*
 * The two shorter factories only fill in defaults and pass on to the longest one, which makes the
 * shared object. So the turning flag gets its default here, while the delimiter gets its own in
 * the constructor.
 */
#include "editor/photo/bars/HXExtraAspectRatio.h"

std::shared_ptr<HXExtraAspectRatio> HXExtraAspectRatio::extraAspectRatioWithWidth(int32_t width, int32_t height) {
  return extraAspectRatioWithWidth(width, height, true);
}

std::shared_ptr<HXExtraAspectRatio> HXExtraAspectRatio::extraAspectRatioWithWidth(int32_t width, int32_t height,
                                                                                  bool autoAspectRatio) {
  return extraAspectRatioWithWidth(width, height, std::nullopt, autoAspectRatio);
}

std::shared_ptr<HXExtraAspectRatio> HXExtraAspectRatio::extraAspectRatioWithWidth(
    int32_t width, int32_t height, std::optional<std::string> aspectDelimiter, bool autoAspectRatio) {
  return std::make_shared<HXExtraAspectRatio>(width, height, std::move(aspectDelimiter), autoAspectRatio);
}

// value_or replaces only nullopt, so an empty string passed on purpose stays empty.
HXExtraAspectRatio::HXExtraAspectRatio(int32_t width, int32_t height, std::optional<std::string> aspectDelimiter,
                                       bool autoAspectRatio)
    : autoAspectRatio_(autoAspectRatio), width_(width), height_(height), delimiter_(aspectDelimiter.value_or("x")) {}
