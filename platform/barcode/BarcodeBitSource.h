#pragma once
// Reads bits from bytes, most significant bit first. A plain value; one thread at a time.
#include <cstdint>
#include <vector>

class BarcodeBitSource {
 public:
  explicit BarcodeBitSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  int available() const { return 8 * (static_cast<int>(bytes_.size()) - byteOffset_) - bitOffset_; }
  // The next `count` bits (1 to 32) as a number; -1 when fewer are available.
  int64_t readBits(int count);

 private:
  std::vector<uint8_t> bytes_;
  int byteOffset_ = 0;
  int bitOffset_ = 0;
};
