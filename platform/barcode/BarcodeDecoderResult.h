#pragma once
// The decoded content of one symbol: its data bytes, text, byte segments, error-correction
// level's name, and the structured-append sequence and parity (-1 when absent).
#include <cstdint>
#include <string>
#include <vector>

struct BarcodeDecoderResult {
  std::vector<uint8_t> rawBytes;
  std::string text;
  std::vector<std::vector<uint8_t>> byteSegments;  // empty when the symbol had none
  std::string ecLevel;
  int structuredAppendSequenceNumber = -1;
  int structuredAppendParity = -1;
};
