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
  void appendData(std::shared_ptr<NSData> other) {
    if (other) bytes_.insert(bytes_.end(), other->bytes().begin(), other->bytes().end());
  }
  void setLength(uint64_t length) { bytes_.resize(static_cast<size_t>(length), 0); }
};

class NSZeroData final : public NSData {};
class NSConcreteData final : public NSData {
 public:
  explicit NSConcreteData(std::vector<uint8_t> bytes = {}) { bytes_ = std::move(bytes); }
};
class NSConcreteMutableData final : public NSMutableData {};
