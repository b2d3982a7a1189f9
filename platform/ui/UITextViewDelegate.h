#pragma once
// The text view's delegate. Every operation is optional: the default body answers
// std::nullopt and the view does what it does without a delegate.
#include <optional>
#include <string>

#include "platform/runtime/Done.h"
#include "platform/ui/UITextFieldDelegate.h"

class UITextView;

class UITextViewDelegate {
 public:
  virtual ~UITextViewDelegate() = default;
  virtual std::optional<bool> textViewShouldBeginEditing(UITextView&) { return std::nullopt; }
  virtual std::optional<Done> textViewDidBeginEditing(UITextView&) { return std::nullopt; }
  virtual std::optional<Done> textViewDidEndEditing(UITextView&) { return std::nullopt; }
  virtual std::optional<Done> textViewDidChange(UITextView&) { return std::nullopt; }
  // textView:shouldChangeTextInRange:replacementText:
  virtual std::optional<bool> textView(UITextView&, NSRange, const std::string& /*replacement*/) { return std::nullopt; }
};
