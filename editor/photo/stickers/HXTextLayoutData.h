#pragma once
// The background layout of a text, as the text bar's layout manager exports it and the
// sticker draws it again: style, corner radius, colour, the lines' used rectangles and the
// text container's size. Archived under the "HXCGContextDrawTextBackground..." keys. A plain
// value: any thread.
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

// HXTextBackgroundType
inline constexpr int64_t HXTextBackgroundTypeNone = 0;
inline constexpr int64_t HXTextBackgroundTypeOutline = 1;
inline constexpr int64_t HXTextBackgroundTypeFill = 2;

inline constexpr const char* HXCGContextDrawTextBackgroundTypeName = "HXCGContextDrawTextBackgroundTypeName";
inline constexpr const char* HXCGContextDrawTextBackgroundRadiusName = "HXCGContextDrawTextBackgroundRadiusName";
inline constexpr const char* HXCGContextDrawTextBackgroundColorName = "HXCGContextDrawTextBackgroundColorName";
inline constexpr const char* HXCGContextDrawTextBackgroundLineUsedRectsName =
    "HXCGContextDrawTextBackgroundLineUsedRectsName";
inline constexpr const char* HXCGContextDrawTextBackgroundTextContainerSizeName =
    "HXCGContextDrawTextBackgroundTextContainerSizeName";

struct HXTextLayoutData {
  int64_t type = HXTextBackgroundTypeNone;
  double radius = 0;
  std::optional<UIColor> color = std::nullopt;  // none: black fill, white stroke
  std::vector<CGRect> lineUsedRects = {};
  std::optional<CGSize> textContainerSize = std::nullopt;
  bool operator==(const HXTextLayoutData&) const = default;

  // The dictionary form under the five keys (rectangles and sizes as their texts).
  nlohmann::json encode() const;
  // Absent or mistyped entries read as their defaults.
  static HXTextLayoutData decode(const nlohmann::json& dictionary);
};

// The coder's rectangle and size texts, "{{x, y}, {w, h}}" and "{w, h}"; unreadable text
// gives the zero rectangle, as the platform's readers do. The null rectangle keeps "inf".
std::string HXStringFromCGRect(const CGRect& rect);
CGRect HXCGRectFromString(const std::string& text);
std::string HXStringFromCGSize(const CGSize& size);
CGSize HXCGSizeFromString(const std::string& text);
