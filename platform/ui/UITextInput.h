#pragma once
// The text-input side of an editable text view, as the keyboard sees it: positions in the
// document (UTF-16 offsets), the marked text an input method composes, pasting, and the
// input mode's language. The application hands the simulated keyboard's compositions and
// pastes to a first responder that adopts it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSRange.h"

struct UITextPosition {
  size_t offset = 0;
  bool operator==(const UITextPosition&) const = default;
};

struct UITextRange {
  UITextPosition start, end;
  bool isEmpty() const { return start == end; }
  bool operator==(const UITextRange&) const = default;
};

// The keyboard in use: its primary language ("en-US", "zh-Hans"...).
struct UITextInputMode {
  std::string primaryLanguage;
};

class UITextInput {
 public:
  virtual ~UITextInput() = default;
  virtual UITextPosition beginningOfDocument() const { return {}; }
  virtual UITextPosition endOfDocument() const = 0;
  // The position `offset` units from `position`, or none outside the document.
  std::optional<UITextPosition> positionFromPosition(UITextPosition position, int64_t offset) const {
    const int64_t at = int64_t(position.offset) + offset;
    if (at < 0 || at > int64_t(endOfDocument().offset)) return std::nullopt;
    return UITextPosition{size_t(at)};
  }
  int64_t offsetFromPosition(UITextPosition from, UITextPosition to) const {
    return int64_t(to.offset) - int64_t(from.offset);
  }
  // The composition in progress, if any.
  virtual std::optional<UITextRange> markedTextRange() const = 0;
  // setMarkedText:selectedRange: (the caret at the composition's end): replaces the marked
  // text, or the selection when nothing is marked.
  virtual void setMarkedText(const std::string& text) = 0;
  // The input method commits `text` in place of the marked text, ending the composition.
  virtual void commitMarkedText(const std::string& text) = 0;
  // paste: with the text on the pasteboard, in place of the selection.
  virtual void paste(const std::string& text) = 0;
  virtual UITextInputMode textInputMode() const = 0;
};
