/*
 * Holds every number as one double plus two flags that the factories set to record how it was
 * made. The getters convert that double on each call, and stringValue uses the integer flag to
 * choose its format.
 */
#pragma once
// The platform's boxed number; a boolean is a number 0 or 1 that remembers it was one.
// Immutable; any thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"

class NSNumber : public NSObject {
 public:
  NSNumber() = default;
  NSNumber(double value, bool isBool, bool isInteger) : value_(value), isBool_(isBool), isInteger_(isInteger) {}
  static std::shared_ptr<NSNumber> numberWithDouble(double v) { return std::make_shared<NSNumber>(v, false, false); }
  static std::shared_ptr<NSNumber> numberWithLongLong(int64_t v) { return std::make_shared<NSNumber>(static_cast<double>(v), false, true); }
  static std::shared_ptr<NSNumber> numberWithBool(bool v) { return std::make_shared<NSNumber>(v ? 1 : 0, true, true); }

  bool isBool() const { return isBool_; }
  bool isInteger() const { return isInteger_; }
  double doubleValue() const { return value_; }
  // Narrows through 64 bits, so a larger value keeps its low 32 bits instead of clamping:
  // 4294967297 gives 1.
  int32_t intValue() const { return static_cast<int32_t>(static_cast<int64_t>(value_)); }
  // The fraction is cut toward zero: -2.7 gives -2.
  int64_t integerValue() const { return static_cast<int64_t>(value_); }
  bool boolValue() const { return value_ != 0; }
  std::string stringValue() const;

 private:
  const double value_ = 0;
  const bool isBool_ = false;
  const bool isInteger_ = true;
};
