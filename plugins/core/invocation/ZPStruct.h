#pragma once
// A structure value kept for a page: owns a copy of the structure's bytes. Immutable once
// made; any thread. Owned by the bridge's object table.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/NSObject.h"

class ZPStruct : public NSObject {
 public:
  ZPStruct() = default;
  explicit ZPStruct(std::vector<uint8_t> bytes) : ptr_(std::move(bytes)) {}
  static std::shared_ptr<ZPStruct> structWithPtr(std::vector<uint8_t> bytes) { return std::make_shared<ZPStruct>(std::move(bytes)); }
  void initWithPtr(std::vector<uint8_t> bytes) { ptr_ = std::move(bytes); }

  const uint8_t* ptr() const { return ptr_.data(); }
  size_t length() const { return ptr_.size(); }
  const std::vector<uint8_t>& bytes() const { return ptr_; }

 private:
  std::vector<uint8_t> ptr_;
};
