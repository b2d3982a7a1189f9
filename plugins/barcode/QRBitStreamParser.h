#pragma once
// Turns a QR Code symbol's data codewords into its text (ISO/IEC 18004 data encoding):
// numeric, alphanumeric (with FNC1), byte, Kanji and Hanzi segments, ECIs and structured
// append. With `autoDecodeCharset`, byte data whose encoding only the character-set
// detector can tell is decoded in the detected set, and the first reported name follows the
// whole text behind the in-band marker. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/barcode/BarcodeDecoderResult.h"
#include "platform/foundation/NSError.h"

class BarcodeBitSource;
class BarcodeDecodeHints;

// Between a decoded text and the character set it was decoded in.
inline constexpr const char* kBarcodeCharsetMarker = "QXWRT:Q:X:W:R:TT:R:W:X:Q:TWRXQ";

class QRBitStreamParser {
 public:
  // The result, or nullopt with a format error in `error` (when given).
  static std::optional<BarcodeDecoderResult> decode(const std::vector<uint8_t>& bytes, int version,
                                                    const std::string& ecLevel, const BarcodeDecodeHints& hints,
                                                    NSError* error, bool autoDecodeCharset);

  // Each answers false when the bits run out or hold an invalid value.
  static bool decodeByteSegment(BarcodeBitSource& bits, std::string& result, int count,
                                std::optional<uint64_t> currentCharacterSetECI,
                                std::vector<std::vector<uint8_t>>& byteSegments, const BarcodeDecodeHints& hints,
                                bool autoDecodeCharset, std::string& charset);
  static bool decodeNumericSegment(BarcodeBitSource& bits, std::string& result, int count);
  static bool decodeAlphanumericSegment(BarcodeBitSource& bits, std::string& result, int count, bool fc1InEffect);
  static bool decodeKanjiSegment(BarcodeBitSource& bits, std::string& result, int count);
  static bool decodeHanziSegment(BarcodeBitSource& bits, std::string& result, int count);
  // The designator after an ECI mode indicator; -1 when its first byte is invalid or the bits run out.
  static int parseECIValue(BarcodeBitSource& bits);
  // The alphanumeric table's character for an index; U+FFFF past the table's end.
  static std::string toAlphaNumericChar(int value);
};
