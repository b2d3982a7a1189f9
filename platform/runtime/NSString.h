/*
 * Wraps a UTF-8 std::string as a runtime object. Comparison, prefix and suffix checks work on
 * exact bytes, while length counts UTF-16 units, so it can differ from value().size().
 */
#pragma once
// The platform's text object: immutable UTF-8 text. Any thread.
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"

class NSString : public NSObject {
 public:
  NSString() = default;
  explicit NSString(std::string value) : value_(std::move(value)) {}
  static std::shared_ptr<NSString> stringWithString(std::string value) { return std::make_shared<NSString>(std::move(value)); }

  const std::string& value() const { return value_; }
  uint64_t length() const;  // in UTF-16 units, as the platform counts
  std::string stringByAppendingString(const std::string& other) const { return value_ + other; }
  std::string uppercaseString() const;
  std::string lowercaseString() const;
  bool isEqualToString(const std::string& other) const { return value_ == other; }
  bool hasPrefix(const std::string& prefix) const { return value_.starts_with(prefix); }
  bool hasSuffix(const std::string& suffix) const { return value_.ends_with(suffix); }
  int32_t intValue() const;
  double doubleValue() const;
  // The pointer is valid only while this object lives; a caller that keeps it must also hold the
  // string.
  const char* UTF8String() const { return value_.c_str(); }

 private:
  // Being const, the text never moves or changes, which lets threads read it without a lock.
  const std::string value_;
};
