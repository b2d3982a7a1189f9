#pragma once
// The QR Code standard's data capacity: how many data codewords a symbol of each version
// (1 to 40) holds at each error-correction level ("L", "M", "Q", "H"). Pure; any thread.
#include <cstddef>
#include <string>

class QRCodeCapacity {
 public:
  // 0 for an unknown level or a version outside 1 to 40.
  static int dataCodewords(int version, const std::string& ecLevel);
  // The version whose symbol holds exactly `count` data codewords at the level; 0 when none does.
  static int versionForDataCodewords(size_t count, const std::string& ecLevel);
};
