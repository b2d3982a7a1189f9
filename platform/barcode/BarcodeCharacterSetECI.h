#pragma once
// Extended Channel Interpretation values of the barcode standards and the text encodings
// they name. Pure functions; any thread.
#include <cstdint>
#include <optional>

class BarcodeCharacterSetECI {
 public:
  // The NSStringEncoding value that an ECI value names; nullopt for values that name no
  // character set the platform can decode.
  static std::optional<uint64_t> encodingForValue(int value);
};
