#include "platform/runtime/NSData.h"

std::shared_ptr<NSData> NSData::dataWithBytes(std::vector<uint8_t> bytes) {
  if (bytes.empty()) return std::make_shared<NSZeroData>();
  return std::make_shared<NSConcreteData>(std::move(bytes));
}
