#pragma once
// A message as an object: a signature, a target, a selector and one storage cell per
// argument, filled by encoding and read back by the method's implementation. One thread at a
// time; the caller owns it. Arguments are always held strongly (retainArguments only records
// that the caller asked for it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class NSMethodSignature;

class NSInvocation {
 public:
  // One argument or the return value. Objects ("@", "#") live in `object`, selectors (":")
  // and C strings ("*") in `text`, every other type in `bytes` (the type's size).
  struct Cell {
    std::vector<uint8_t> bytes;
    std::shared_ptr<NSObject> object;
    std::optional<std::string> text;
    bool set = false;
  };

  static std::shared_ptr<NSInvocation> invocationWithMethodSignature(std::shared_ptr<NSMethodSignature> signature);
  explicit NSInvocation(std::shared_ptr<NSMethodSignature> signature);

  const std::shared_ptr<NSMethodSignature>& methodSignature() const { return signature_; }
  const std::shared_ptr<NSObject>& target() const { return target_; }
  void setTarget(std::shared_ptr<NSObject> target) { target_ = std::move(target); }
  const std::string& selector() const { return selector_; }
  void setSelector(std::string selector) { selector_ = std::move(selector); }
  void retainArguments() { retained_ = true; }
  bool argumentsRetained() const { return retained_; }

  // Arguments from index 2 (0 and 1 are the receiver and the selector). Out-of-range indexes
  // are ignored. Bytes are copied up to the argument's size; a shorter value is zero-filled.
  void setArgument(const void* data, size_t size, size_t index);
  void setObjectArgument(std::shared_ptr<NSObject> object, size_t index);
  void setTextArgument(std::optional<std::string> text, size_t index);  // ":" and "*"
  // The cell of an argument; an empty cell beyond the end or when unset.
  const Cell& argument(size_t index) const;
  // Copies `size` bytes of the argument (zeros where none were set).
  void getArgument(void* out, size_t size, size_t index) const;

  void setReturnValue(const void* data, size_t size);
  void setReturnObject(std::shared_ptr<NSObject> object);
  void setReturnText(std::optional<std::string> text);
  const Cell& returnValue() const { return return_; }
  void getReturnValue(void* out, size_t size) const;

  // Sends the message to the target through its class (or, for a class object, its class
  // methods). Throws NSException when the target is nil or does not answer the selector by
  // encoding; whatever the method throws passes through.
  void invoke();

 private:
  Cell* cell(size_t index);

  std::shared_ptr<NSMethodSignature> signature_;
  std::shared_ptr<NSObject> target_;
  std::string selector_;
  bool retained_ = false;
  std::vector<Cell> arguments_;
  Cell return_;
};
