#pragma once
// Guessing the text encoding of a QR Code's byte data, which names none without an ECI: a
// few byte heuristics that know UTF-8, Shift_JIS and ISO-8859-1, then (for the bytes they
// cannot settle) the character-set detector. Pure functions; any thread.
#include <cstdint>
#include <string>
#include <vector>

class BarcodeDecodeHints;

class BarcodeStringUtils {
 public:
  // The heuristics; bytes they cannot settle take ISO-8859-1, Shift_JIS, UTF-8 or the
  // system encoding, the first still possible. Answers an NSStringEncoding value.
  static uint64_t guessEncoding(const std::vector<uint8_t>& bytes, const BarcodeDecodeHints& hints);
  // The heuristics, then the detector for the bytes they cannot settle. With
  // `autoDecodeCharset` the name of a detected character set the plugins report (see
  // encodingForDetectedName) is appended to `charset`.
  static uint64_t uchardetGuessEncoding(const std::vector<uint8_t>& bytes, const BarcodeDecodeHints& hints,
                                        bool autoDecodeCharset, std::string& charset);
  // The encoding for a detector's character-set name, and in `reported` the name the
  // plugins report for it (empty for names they do not report).
  static uint64_t encodingForDetectedName(const std::string& name, std::string& reported);
  // The order in which bytes that did not decode are tried again (ISO-8859-1 decodes any).
  static std::vector<uint64_t> fallbackEncodings();
};
