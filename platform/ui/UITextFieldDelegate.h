#pragma once
// The text field's delegate. Every operation is optional: the default body answers
// std::nullopt and the field does what it does without a delegate.
#include <optional>
#include <string>

#include "platform/foundation/NSRange.h"
#include "platform/runtime/Done.h"

class UITextField;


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
