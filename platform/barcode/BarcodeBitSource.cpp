/*
 * Gathers a number from bits that may span several bytes, advancing a shared byte and bit
 * position.
 */
#include "platform/barcode/BarcodeBitSource.h"

int64_t BarcodeBitSource::readBits(int count) {
  if (count < 1 || count > 32 || count > available()) return -1;
  int64_t value = 0;
  while (count > 0) {
    int inByte = 8 - bitOffset_;
    int take = count < inByte ? count : inByte;
    int shift = inByte - take;
    // With 5 of 8 bits left and 7 wanted, takes 5, then 2.
    int bits = (bytes_[byteOffset_] >> shift) & ((1 << take) - 1);
    value = (value << take) | bits;
    count -= take;
    bitOffset_ += take;
    if (bitOffset_ == 8) {
      bitOffset_ = 0;
      ++byteOffset_;
    }
  }
  return value;
}
