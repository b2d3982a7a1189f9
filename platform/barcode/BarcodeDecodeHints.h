#pragma once
// What a decode may look for: the possible formats (none means any), the text encoding of
// byte data when the caller knows it, and how hard to look. A plain value; any thread.
#include <cstdint>
#include <vector>

#include "platform/barcode/BarcodeFormat.h"

class BarcodeDecodeHints {
 public:
  void addPossibleFormat(BarcodeFormat format);
  bool containsFormat(BarcodeFormat format) const;
  int numberOfPossibleFormats() const { return static_cast<int>(formats_.size()); }
  const std::vector<BarcodeFormat>& possibleFormats() const { return formats_; }
  void removePossibleFormat(BarcodeFormat format);

  // An NSStringEncoding value; 0 when the bytes' encoding is to be guessed.
  uint64_t encoding() const { return encoding_; }
  void setEncoding(uint64_t encoding) { encoding_ = encoding; }
  bool tryHarder() const { return tryHarder_; }
  void setTryHarder(bool tryHarder) { tryHarder_ = tryHarder; }

 private:
  std::vector<BarcodeFormat> formats_;  // in the order added, each once
  uint64_t encoding_ = 0;
  bool tryHarder_ = false;
};
