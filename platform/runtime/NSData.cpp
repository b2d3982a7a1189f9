/*
 * Creates immutable byte buffers and grows or cuts mutable ones under a process-wide length limit.
 * Mutations check the limit before changing bytes_, so a refused call leaves the data intact.
 */
#include "platform/runtime/NSData.h"

#include <atomic>
#include <string>

#include "platform/runtime/NSException.h"

namespace {
std::atomic<uint64_t>& maximumLengthSlot() {
  // Starts at 64 MiB (64 << 20 = 67108864 bytes); a length equal to the limit still passes
  // checkLength.
  static std::atomic<uint64_t> length{uint64_t{64} << 20};
  return length;
}

void checkLength(uint64_t length) {
  if (length > NSMutableData::maximumLength())
    throw NSException("NSMallocException", "cannot make data of " + std::to_string(length) + " bytes");
}
}  // namespace

std::shared_ptr<NSData> NSData::dataWithBytes(std::vector<uint8_t> bytes) {
  if (bytes.empty()) return std::make_shared<NSZeroData>();
  return std::make_shared<NSConcreteData>(std::move(bytes));
}

void NSMutableData::appendData(std::shared_ptr<NSData> other) {
  if (!other) return;
  checkLength(length() + other->length());
  // Inserting a vector's own range into itself is undefined, hence the separate copy.
  const auto copy = other->bytes();  // `other` may be this data
  bytes_.insert(bytes_.end(), copy.begin(), copy.end());
}

void NSMutableData::setLength(uint64_t length) {
  checkLength(length);
  // Growing from 3 to 5 bytes adds two zeros; shrinking drops the tail.
  bytes_.resize(static_cast<size_t>(length), 0);
}

uint64_t NSMutableData::maximumLength() { return maximumLengthSlot().load(); }
void NSMutableData::setMaximumLength(uint64_t length) { maximumLengthSlot().store(length); }
