#pragma once
// Styled text: UTF-8 text with runs of attributes (font, foreground colour, paragraph
// style) over UTF-16 ranges, as the platform counts. A plain value: any thread; the mutable
// operations change this value only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSRange.h"
#include "platform/graphics/CGColor.h"

// A font as text layout takes it (the UI layer's UIFont converts to it).
struct NSFontDescription {
  std::string family = "DejaVu Sans";
  double pointSize = 12;
  bool bold = false;
  bool italic = false;
  bool operator==(const NSFontDescription&) const = default;
};

struct NSParagraphStyle {
  double lineSpacing = 0;     // points added below every line but the last
  int64_t alignment = 4;      // NSTextAlignment: 0 left, 1 centre, 2 right, 3 justified, 4 natural
  int64_t lineBreakMode = 0;  // 0 word wrap, 1 char wrap; others wrap by word too
  bool operator==(const NSParagraphStyle&) const = default;
};

// NSFontAttributeName, NSForegroundColorAttributeName, NSParagraphStyleAttributeName; an
// absent one takes the platform's default (12-point system font, black, the default style).
struct NSTextAttributes {
  std::optional<NSFontDescription> font = std::nullopt;
  std::optional<CGColor> foregroundColor = std::nullopt;
  std::optional<NSParagraphStyle> paragraphStyle = std::nullopt;
  bool operator==(const NSTextAttributes&) const = default;
};

class NSAttributedString {
 public:
  struct Run {
    NSRange range;
    NSTextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  NSAttributedString() = default;
  explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

  const std::string& string() const { return text_; }
  size_t length() const { return length_; }  // UTF-16 units
  // Contiguous runs covering the text, neighbours always differing; none when empty.
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes at a UTF-16 index (the last character's past the end; none when empty).
  NSTextAttributes attributesAtIndex(size_t index, NSRange* effectiveRange = nullptr) const;
  NSAttributedString attributedSubstringFromRange(NSRange range) const;

  // The new text takes the attributes of the character it follows (or of the first one).
  void replaceCharactersInRange(NSRange range, const std::string& text);
  void replaceCharactersInRange(NSRange range, const NSAttributedString& text);
  void appendAttributedString(const NSAttributedString& text);
  void setAttributes(const NSTextAttributes& attributes, NSRange range);

  bool operator==(const NSAttributedString&) const = default;

  // The archive form {"string", "runs": [{"location", "length", attributes...}]}; reading
  // answers nothing for a form that is not one, clamping runs to the text.
  nlohmann::json encodeWithCoder() const;
  static std::optional<NSAttributedString> initWithCoder(const nlohmann::json& coded);

 private:
  // One attribute index per UTF-16 unit, and back.
  std::vector<size_t> unitAttributes(std::vector<NSTextAttributes>& table) const;
  void setUnits(const std::vector<size_t>& units, const std::vector<NSTextAttributes>& table);

  std::string text_;
  size_t length_ = 0;
  std::vector<Run> runs_;
};
