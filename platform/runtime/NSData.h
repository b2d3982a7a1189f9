#pragma once
// The platform's byte buffer, with the private classes objects really have: "_NSZeroData"
// for an empty immutable buffer, "NSConcreteData" otherwise, "NSConcreteMutableData" for
// every mutable one. One thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/NSObject.h"

class NSData : public NSObject {
 public:
  static std::shared_ptr<NSData> dataWithBytes(std::vector<uint8_t> bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint64_t length() const { return bytes_.size(); }

 protected:
  std::vector<uint8_t> bytes_;
};

class NSMutableData : public NSData {
 public:
  // Both raise "NSMallocException" (NSException) beyond maximumLength(), so a page's number
  // cannot make the process allocate without bound.
  void appendData(std::shared_ptr<NSData> other);
  void setLength(uint64_t length);

  // The longest data; any thread. Set from the app's settings (ResourceLimits).
  static uint64_t maximumLength();
  static void setMaximumLength(uint64_t length);
};

class NSZeroData final : public NSData {};
class NSConcreteData final : public NSData {
 public:
  explicit NSConcreteData(std::vector<uint8_t> bytes = {}) { bytes_ = std::move(bytes); }
};
class NSConcreteMutableData final : public NSMutableData {};
