#pragma once
// The text field's delegate. Every operation is optional: the default body answers
// std::nullopt and the field does what it does without a delegate.
#include <optional>
#include <string>

#include "platform/runtime/Done.h"

class UITextField;

// A range of text in UTF-16 units, as the platform counts.
struct NSRange {
  size_t location = 0, length = 0;
  bool operator==(const NSRange&) const = default;
};

class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual std::optional<bool> textFieldShouldBeginEditing(UITextField&) { return std::nullopt; }
  virtual std::optional<Done> textFieldDidBeginEditing(UITextField&) { return std::nullopt; }
  virtual std::optional<bool> textFieldShouldEndEditing(UITextField&) { return std::nullopt; }
  virtual std::optional<Done> textFieldDidEndEditing(UITextField&) { return std::nullopt; }
  // textField:shouldChangeCharactersInRange:replacementString:
  virtual std::optional<bool> textField(UITextField&, NSRange, const std::string& /*replacement*/) { return std::nullopt; }
  virtual std::optional<bool> textFieldShouldReturn(UITextField&) { return std::nullopt; }
};
